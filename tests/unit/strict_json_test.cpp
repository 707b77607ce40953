/*
 * Tests the strict JSON parser that the state reader builds on. It accepts only standard JSON,
 * keeps object keys in input order, and preserves whether a number was unsigned, signed or
 * floating. Every fault is reported with a message and a line and column counted from 1. Duplicate
 * keys within one object, nesting past the limit and malformed UTF-8 are errors rather than being
 * tolerated, and is_valid_utf8 is checked against the same rules.
 */
#include "core/common/strict_json.h"

#include <gtest/gtest.h>

#include <string>

namespace zivo {
namespace {

Json parse_ok(std::string_view text) {
  auto parsed = parse_json_strict(text);
  EXPECT_TRUE(parsed.ok()) << text << "\n -> " << (parsed.ok() ? "" : parsed.error());
  return parsed.ok() ? parsed.value() : Json();
}

TEST(StrictJson, ParsesValuesKeepingObjectOrder) {
  const Json value = parse_ok(R"( {"z": [1, -2, 3.5, true, false, null], "a": {"": "x"}, "m": {}} )");
  // Order is kept: z stays ahead of a in the dump, where a sorted object would swap them.
  EXPECT_EQ(value.dump(), R"({"z":[1,-2,3.5,true,false,null],"a":{"":"x"},"m":{}})");
}

TEST(StrictJson, NumbersKeepTheirKind) {
  struct Case {
    const char* text;
    Json::value_t kind;
  };
  // Integers that fit in 64 bits, as unsigned or as signed, stay integers. Anything with a
  // fraction or an exponent, or past either range, becomes a float.
  const Case cases[] = {{"0", Json::value_t::number_unsigned},
                        {"18446744073709551615", Json::value_t::number_unsigned},
                        {"-1", Json::value_t::number_integer},
                        {"-9223372036854775808", Json::value_t::number_integer},
                        {"1.0", Json::value_t::number_float},
                        {"1e2", Json::value_t::number_float},
                        {"1E+2", Json::value_t::number_float},
                        {"18446744073709551616", Json::value_t::number_float},
                        {"-9223372036854775809", Json::value_t::number_float},
                        {"1e-400", Json::value_t::number_float}};
  for (const auto& c : cases) EXPECT_EQ(parse_ok(c.text).type(), c.kind) << c.text;
  EXPECT_EQ(parse_ok("18446744073709551615").get<std::uint64_t>(), 18446744073709551615ull);
  EXPECT_EQ(parse_ok("-2.5e-3").get<double>(), -0.0025);
  // Underflow to zero is accepted, while overflow such as 1e400 is rejected in the table below.
  EXPECT_EQ(parse_ok("1e-400").get<double>(), 0.0);
}

TEST(StrictJson, EscapesDecodeToUtf8) {
  EXPECT_EQ(parse_ok(R"("\"\\\/\b\f\n\r\t")").get<std::string>(), "\"\\/\b\f\n\r\t");
  EXPECT_EQ(parse_ok(R"("\u00e9\u20AC\ud83d\ude00\u0000")").get<std::string>(),
            std::string("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0", 10));
  EXPECT_EQ(parse_ok("\"caf\xC3\xA9 \xF0\x9F\x98\x80\"").get<std::string>(), "caf\xC3\xA9 \xF0\x9F\x98\x80");
}

TEST(StrictJson, SameKeyInDifferentObjectsIsFine) {
  EXPECT_EQ(parse_ok(R"([{"a": 1}, {"a": 2}, {"a": {"a": 3}}])").dump(), R"([{"a":1},{"a":2},{"a":{"a":3}}])");
}

TEST(StrictJson, NestingIsLimitedSoDeepInputCannotExhaustTheStack) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // kMaxJsonDepth levels pass and one more fails. The column named is the bracket that went over,
  // 129 for a limit of 128.
  EXPECT_TRUE(parse_json_strict(nested(kMaxJsonDepth)).ok());
  const auto too_deep = parse_json_strict(nested(kMaxJsonDepth + 1));
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error(), "nesting deeper than 128 levels at line 1 column 129");
  // A run of 100000 opening brackets must stop at the depth limit instead of recursing through all
  // of them.
  EXPECT_FALSE(parse_json_strict(std::string(100000, '[')).ok());
}

TEST(StrictJson, LargeObjectsWithManyKeysParse) {
  std::string text = "{";
  // Builds keys k0 through k19999, each holding its own index.
  for (int i = 0; i < 20000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  text += "}";
  const Json value = parse_ok(text);
  EXPECT_EQ(value.size(), 20000u);
  EXPECT_EQ(value["k19999"], 19999);
  // A repeat of k7 appended at the very end must still be caught. Only the message prefix is
  // checked, because the column depends on the length of the text.
  const auto duplicate = parse_json_strict(text.substr(0, text.size() - 1) + ",\"k7\":0}");
  ASSERT_FALSE(duplicate.ok());
  EXPECT_EQ(duplicate.error().rfind("duplicate key `k7` at line 1 column ", 0), 0u);
}

struct BadCase {
  std::string text;
  const char* error;
};

// Prints the text escaped by gtest, so cases holding control bytes or bytes that are not UTF-8
// stay readable in failure output.
void PrintTo(const BadCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class StrictJsonRejects : public testing::TestWithParam<BadCase> {};

TEST_P(StrictJsonRejects, WithTheFaultAndItsPosition) {
  const auto parsed = parse_json_strict(GetParam().text);
  ASSERT_FALSE(parsed.ok()) << GetParam().text;
  EXPECT_EQ(parsed.error(), GetParam().error) << GetParam().text;
}

// Columns point at the fault: the opening quote of a duplicate key's second copy, the bracket
// after a trailing comma, or one past the last character at end of input. An escaped key equal to
// a plain key counts as a duplicate, a long key is cut to 40 characters with "...", and a leading
// zero ends the value. The non-ASCII key case shows that columns count characters, not bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictJsonRejects,
    testing::Values(
        BadCase{R"({"a": 1, "a": 1})", "duplicate key `a` at line 1 column 10"},
        BadCase{"{\"x\": {\n  \"k\": 1,\n  \"k\": 2}}", "duplicate key `k` at line 3 column 3"},
        BadCase{"[{\"\\u0061\": 1, \"a\": 2}]", "duplicate key `a` at line 1 column 16"},
        BadCase{"{\"\xC3\xA9\xC3\xA9\": 1, \"\xC3\xA9\xC3\xA9\": 2}", "duplicate key `\xC3\xA9\xC3\xA9` at line 1 column 11"},
        BadCase{"{\"" + std::string(60, 'k') + "\": 1, \"" + std::string(60, 'k') + "\": 1}",
                "duplicate key `kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...` at line 1 column 69"},
        BadCase{"", "unexpected end of input at line 1 column 1"},
        BadCase{"   \n ", "unexpected end of input at line 2 column 2"},
        BadCase{"{\"a\": 1", "unexpected end of input at line 1 column 8"},
        BadCase{"\"abc", "unexpected end of input at line 1 column 5"},
        BadCase{"{} {}", "trailing characters at line 1 column 4"},
        BadCase{"1 2", "trailing characters at line 1 column 3"},
        BadCase{"01", "trailing characters at line 1 column 2"},
        BadCase{std::string("{}\0", 3), "trailing characters at line 1 column 3"},
        BadCase{"[1,]", "trailing comma at line 1 column 4"},
        BadCase{"{\"a\": 1,}", "trailing comma at line 1 column 9"},
        BadCase{"[1 2]", "expected `,` or `]` at line 1 column 4"},
        BadCase{"{\"a\": 1 \"b\": 2}", "expected `,` or `}` at line 1 column 9"},
        BadCase{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        BadCase{"{a: 1}", "expected a string key at line 1 column 2"},
        BadCase{"{'a': 1}", "expected a string key at line 1 column 2"},
        BadCase{"[NaN]", "expected a value at line 1 column 2"},
        BadCase{"-Infinity", "invalid number at line 1 column 2"},
        BadCase{"+1", "expected a value at line 1 column 1"},
        BadCase{"1.", "unexpected end of input at line 1 column 3"},
        BadCase{"1.e5", "invalid number at line 1 column 3"},
        BadCase{"1e", "unexpected end of input at line 1 column 3"},
        BadCase{"1e400", "number out of range at line 1 column 1"},
        BadCase{"tru", "unexpected end of input at line 1 column 4"},
        BadCase{"trUe", "expected a value at line 1 column 1"},
        BadCase{"\"a\nb\"", "control character in string at line 1 column 3"},
        BadCase{R"("\x")", "invalid escape at line 1 column 2"},
        BadCase{R"("\u12G4")", "invalid \\u escape at line 1 column 6"},
        BadCase{R"("\ud800")", "lone surrogate in \\u escape at line 1 column 2"},
        BadCase{R"("\ud800\u0041")", "lone surrogate in \\u escape at line 1 column 2"},
        BadCase{R"("\udc00")", "lone surrogate in \\u escape at line 1 column 2"},
        BadCase{"\xEF\xBB\xBF{}", "expected a value at line 1 column 1"},
        BadCase{"\"\x80\"", "invalid UTF-8 at line 1 column 2"},
        BadCase{"\"\xC0\xAF\"", "invalid UTF-8 at line 1 column 2"},
        BadCase{"\"\xE0\x80\xAF\"", "invalid UTF-8 at line 1 column 2"},
        BadCase{"\"\xED\xB0\x80\"", "invalid UTF-8 at line 1 column 2"},
        BadCase{"\"\xF4\x90\x80\x80\"", "invalid UTF-8 at line 1 column 2"},
        BadCase{"\"\xF0\x9F\x98\"", "invalid UTF-8 at line 1 column 2"},
        BadCase{"\"\xC3\xA9\xFF\"", "invalid UTF-8 at line 1 column 3"}));

TEST(StrictJson, Utf8CheckAgreesWithTheParser) {
  // Empty text counts as valid. The rejected inputs are of the same kinds that the parser reports
  // as invalid UTF-8 inside strings.
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
  EXPECT_FALSE(is_valid_utf8("\xF8\x88\x80\x80\x80"));
}

}  // namespace
}  // namespace zivo
