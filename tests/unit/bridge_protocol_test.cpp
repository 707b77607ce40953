/*
 * Checks the page bridge's wire format. parse_page_message turns page text into either a
 * CallMessage or an EmitMessage, and call_order takes a page name and a sequence out of a call.
 * reply_text and event_text build the exact JSON strings sent back to pages. Failures come back
 * through the Result's error, which each assertion prints.
 */
#include "core/bridge/bridge_protocol.h"

#include <gtest/gtest.h>

namespace zivo {
namespace {

TEST(BridgeProtocol, ReadsCallsAndEmits) {
  auto call = parse_page_message(R"({"id": 7, "cmd": "get_audio_state", "args": {"a": 1}})");
  ASSERT_TRUE(call) << call.error();
  const auto& c = std::get<CallMessage>(call.value());
  EXPECT_EQ(c.id, 7);
  EXPECT_EQ(c.cmd, "get_audio_state");
  EXPECT_EQ(c.args, (Json{{"a", 1}}));

  auto emit = parse_page_message(R"({"emit": "zivo://lyrics-sync", "payload": [1, 2]})");
  ASSERT_TRUE(emit) << emit.error();
  EXPECT_EQ(std::get<EmitMessage>(emit.value()).event, "zivo://lyrics-sync");
}

// call_order gives an order only when a page name is present and the id is a JSON integer from 1
// up to the uint64 maximum. Ids of zero, negative ids and string ids still parse as calls, but
// they carry no order.
TEST(BridgeProtocol, ACallNamingItsPageLoadHasAnOrderWhenItsIdIsAPositiveWholeNumber) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> sequence;
  };
  const Case cases[] = {
      {R"({"id": 7, "cmd": "x", "page": "Ab-9_z"})", 7},
      {R"({"id": 18446744073709551615, "cmd": "x", "page": "p"})", 18446744073709551615u},
      {R"({"id": 7, "cmd": "x"})", std::nullopt},
      {R"({"id": 0, "cmd": "x", "page": "p"})", std::nullopt},
      {R"({"id": -3, "cmd": "x", "page": "p"})", std::nullopt},
      {R"({"id": "7", "cmd": "x", "page": "p"})", std::nullopt},
  };
  for (const auto& c : cases) {
    auto message = parse_page_message(c.text);
    ASSERT_TRUE(message) << c.text << ": " << message.error();
    const auto order = call_order(std::get<CallMessage>(message.value()));
    ASSERT_EQ(order.has_value(), c.sequence.has_value()) << c.text;
    if (order) {
      EXPECT_EQ(order->sequence, *c.sequence) << c.text;
    }
  }
  // The page name comes back exactly as sent, with its case, hyphen and underscore kept.
  auto named = parse_page_message(R"({"id": 7, "cmd": "x", "page": "Ab-9_z"})");
  EXPECT_EQ(call_order(std::get<CallMessage>(named.value()))->page, "Ab-9_z");
}

TEST(BridgeProtocol, RefusesMalformedMessages) {
  for (std::string_view text : {R"({"id": 1, "cmd": "x", "page": ""})", R"({"id": 1, "cmd": "x", "page": 5})",
                                R"({"id": 1, "cmd": "x", "page": "a b"})",
                                R"({"id": 1, "cmd": "x", "page": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})",
                                R"([1])", R"({"cmd": "x"})", R"({"id": 1.5, "cmd": "x"})",
                                R"({"id": 1, "cmd": 3})", R"({"emit": "other://x"})", R"({"hello": 1})",
                                R"({"id": 1, "cmd": "a", "cmd": "b"})", R"({"id": 1, "cmd": "a"} x)", ""}) {
    EXPECT_FALSE(parse_page_message(text)) << text;
  }
}

// The id is echoed with its own JSON type, number or string. A success carries value and a failure
// carries error, and event_text adds saves only when it is given a third argument.
TEST(BridgeProtocol, WritesRepliesAndEvents) {
  EXPECT_EQ(reply_text(7, Result<Json>(Json("1.0.28"))), R"({"id":7,"ok":true,"value":"1.0.28"})");
  EXPECT_EQ(reply_text("a", Result<Json>(fail("Malformed URL"))), R"({"id":"a","ok":false,"error":"Malformed URL"})");
  EXPECT_EQ(event_text("zivo://hover", true), R"({"event":"zivo://hover","payload":true})");
  EXPECT_EQ(event_text("zivo://state-sync", Json::object(), Json{{"p1", 4}}),
            R"({"event":"zivo://state-sync","payload":{},"saves":{"p1":4}})");
}

// The 0xFF byte is written as the three-byte encoding of U+FFFD, so serialising does not fail on
// bad UTF-8.
TEST(BridgeProtocol, ReplacesBrokenUtf8InsteadOfFailing) {
  const std::string broken = "a\xff" "b";
  EXPECT_EQ(event_text("zivo://x", broken), "{\"event\":\"zivo://x\",\"payload\":\"a\xEF\xBF\xBD" "b\"}");
}

}  // namespace
}  // namespace zivo
