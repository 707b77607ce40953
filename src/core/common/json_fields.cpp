/*
 * Reads typed fields from a JSON object and keeps only the first failure, which names the field by
 * its dotted path. Every field read goes through member(), which answers nothing once an error is
 * held, so after one failure all later reads return empty without adding text. The free element
 * checks give array items the same messages, writing into an error string the caller owns. The
 * object is held by reference and must outlive the reader.
 */
#include "core/common/json_fields.h"

#include <limits>

namespace zivo {
namespace {

constexpr std::string_view kMissingField = "missing field `";
constexpr std::string_view kMustBe = "` must be ";
constexpr std::string_view kNotAnObject = "expected a JSON object";

// With path "results[0]" and key "name" this gives "results[0].name"; at the top level the key
// stands alone.
std::string joined(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// For example "`results[0].name` must be a text".
std::string type_text(const std::string& path, std::string_view expected) {
  return "`" + path + std::string(kMustBe) + std::string(expected);
}

bool is_integer(const Json& v) { return v.is_number_integer(); }

// An unsigned value above the int64 maximum yields nothing, which integer() reports as a wrong
// type; signed values convert directly.
std::optional<std::int64_t> as_int64(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  return v.get<std::int64_t>();
}

}  // namespace

JsonFields::JsonFields(const Json& value, std::string path) : value_(value), path_(std::move(path)) {
  // A non-object puts the reader in the failed state from the start, so every read on it returns
  // nothing.
  if (!value_.is_object()) error_ = path_.empty() ? std::string(kNotAnObject) : type_text(path_, "an object");
}

void JsonFields::set_error(std::string text) {
  // Only the first error is kept; later calls change nothing.
  if (error_.empty()) error_ = std::move(text);
}

std::string JsonFields::path_of(std::string_view key) const { return joined(path_, key); }

const Json* JsonFields::member(std::string_view key, bool required) {
  if (!ok()) return nullptr;
  const auto found = value_.find(std::string(key));
  // Null reads like a missing key, so an optional null field is simply absent, and a required one
  // reports "missing field".
  if (found == value_.end() || found->is_null()) {
    if (required) set_error(std::string(kMissingField) + path_of(key) + "`");
    return nullptr;
  }
  return &*found;
}

void JsonFields::wrong_type(std::string_view key, std::string_view expected) {
  set_error(type_text(path_of(key), expected));
}

std::optional<std::string> JsonFields::text(std::string_view key, bool required) {
  const Json* v = member(key, required);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    wrong_type(key, "a text");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<double> JsonFields::number(std::string_view key, bool required) {
  const Json* v = member(key, required);
  if (!v) return std::nullopt;
  if (!v->is_number()) {
    wrong_type(key, "a number");
    return std::nullopt;
  }
  return v->get<double>();
}

std::optional<std::int64_t> JsonFields::integer(std::string_view key, bool required) {
  const Json* v = member(key, required);
  if (!v) return std::nullopt;
  std::optional<std::int64_t> out;
  // A float such as 2.5 fails is_integer, and an unsigned value too large for int64 fails
  // as_int64; both give the same "must be an integer" text.
  if (is_integer(*v)) out = as_int64(*v);
  if (!out) wrong_type(key, "an integer");
  return out;
}

const Json* JsonFields::object(std::string_view key, bool required) {
  const Json* v = member(key, required);
  // Returns a pointer into the held JSON, or nullptr when the member is missing, null or of the
  // wrong type.
  if (v && !v->is_object()) {
    wrong_type(key, "an object");
    return nullptr;
  }
  return v;
}

const Json* JsonFields::array(std::string_view key, bool required) {
  const Json* v = member(key, required);
  if (v && !v->is_array()) {
    wrong_type(key, "a list");
    return nullptr;
  }
  return v;
}

std::optional<std::string> text_element(const Json& value, const std::string& path, std::string& error) {
  if (value.is_string()) return value.get<std::string>();
  // Only the first element error is written, the same rule as set_error.
  if (error.empty()) error = type_text(path, "a text");
  return std::nullopt;
}

std::optional<double> number_element(const Json& value, const std::string& path, std::string& error) {
  if (value.is_number()) return value.get<double>();
  if (error.empty()) error = type_text(path, "a number");
  return std::nullopt;
}

std::optional<std::int64_t> integer_element(const Json& value, const std::string& path, std::string& error) {
  std::optional<std::int64_t> out;
  if (is_integer(value)) out = as_int64(value);
  if (!out && error.empty()) error = type_text(path, "an integer");
  return out;
}

}  // namespace zivo
