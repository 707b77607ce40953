// Clipboard history: the secret rule, previews, the store, the block rule, and the watcher over a
// scripted clipboard.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/clipboard/clipboard_watcher.h"
#include "core/clipboard/clipboard.h"
#include "../support/recording_shell.h"

namespace zivo {
namespace {

// Sixteen U+2022 bullets, the mask that replaces the rest of a secret's preview.
std::string bullets() {
  std::string out;
  for (int i = 0; i < 16; ++i) out += "\u2022";
  return out;
}

// The secret rule is a case-sensitive substring match on any marker. The boundary cases show it
// applies only when the whole text is 16 to 4096 bytes long.
TEST(ClipboardSecrets, EveryMarkerAloneOrInsideTextIsSecretAndNearMissesAreNot) {
  struct Case {
    std::string text;
    bool secret;
  };
  const std::string pad = "0123456789abcdef";
  std::vector<Case> cases;
  // Each marker is tested both at the start and inside surrounding text, padded so that the length
  // rule passes.
  for (std::string_view marker : kSecretMarkers) {
    cases.push_back({std::string(marker) + pad, true});
    cases.push_back({"token=" + std::string(marker) + pad + " end", true});
  }
  cases.insert(cases.end(), {
                                {"gh_p0123456789abcdef", false},        // marker split
                                {"GHP_0123456789abcdef", false},        // wrong case
                                {"bearer eyJ0eXAiOiJKV1Q", false},      // scheme word lower case
                                {"-----BEGIN-0123456789", false},       // no space after BEGIN
                                {"sk-1234", false},                     // 7 bytes: too short
                                {"ghp_0123456789ab", true},             // exactly 16 bytes
                                {"ghp_0123456789a", false},             // 15 bytes
                                {"I ask-ed twice for the report", true},  // substring rule, as designed
                                {"ghp_" + std::string(4093, 'x'), false},  // 4097 bytes
                                {"ghp_" + std::string(4092, 'x'), true},   // 4096 bytes
                            });
  // Only the first 40 bytes are printed, so the 4096-byte cases keep failure output short.
  for (const Case& c : cases) EXPECT_EQ(is_secret_text(c.text), c.secret) << c.text.substr(0, 40);
}

// The text is 2500 + 22 + 2500 = 5022 bytes, over the 4096-byte limit, so the token inside it does
// not mark it secret.
TEST(ClipboardSecrets, ATokenInsideALongDocumentIsNotSecret) {
  const std::string doc = std::string(2500, 'a') + " ghp_abcdefghijklmnop " + std::string(2500, 'b');
  auto entry = make_clipboard_entry(doc, 1, 1);
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->is_secret);
}

// The preview is the first line, trimmed and cut to 72 characters counted by code point.
// char_count also counts code points, e.g. 2 + 11 + 2 + 1 + 11 = 27 for the first case. A secret's
// preview is instead the first 6 characters of the untrimmed text, followed by the bullets.
TEST(ClipboardEntries, PreviewCountAndIdFollowTheText) {
  struct Case {
    std::string text;
    std::string preview;
    bool secret;
    std::uint64_t chars;
  };
  const std::vector<Case> cases = {
      {"  hello world  \nsecond line", "hello world", false, 27},
      {"\nstarts with a break", "", false, 20},
      {std::string(100, 'x'), std::string(72, 'x'), false, 100},
      {"\u00e9" + std::string(80, 'y'), "\u00e9" + std::string(71, 'y'), false, 81},  // cut by characters
      {"  ghp_0123456789abcdefXYZ", "  ghp_" + bullets(), true, 25},                  // first 6 of the full text
      {"\u00fcber sk-abcdefghijklmnop", "\u00fcber s" + bullets(), true, 24},
      {"line\r\nnext", "line", false, 10},
  };
  for (const Case& c : cases) {
    auto entry = make_clipboard_entry(c.text, 1700000000, 42);
    ASSERT_TRUE(entry) << c.text;
    EXPECT_EQ(entry->preview, c.preview) << c.text;
    EXPECT_EQ(entry->is_secret, c.secret) << c.text;
    EXPECT_EQ(entry->char_count, c.chars) << c.text;
    EXPECT_EQ(entry->content, c.text);
    // The id is c-, then the timestamp, a hyphen and the sequence number.
    EXPECT_EQ(entry->id, "c-1700000000-42");
  }
  // Text made only of white space, including U+3000, gives no entry.
  EXPECT_FALSE(make_clipboard_entry(" \n\t \r\n\u3000", 1, 1));
}

TEST(ClipboardEntries, JsonKeepsTheFieldOrder) {
  auto entry = make_clipboard_entry("hi", 5, 6);
  ASSERT_TRUE(entry);
  EXPECT_EQ(clipboard_entry_to_json(*entry).dump(),
            R"({"id":"c-5-6","content":"hi","preview":"hi","is_secret":false,"char_count":2,"timestamp":5})");
}

// Dereferences the result without a check, so callers pass only non-blank text.
ClipboardEntry entry_for(const std::string& text, std::uint32_t seq = 1) { return *make_clipboard_entry(text, 1, seq); }

// Adding the newest entry's content again returns false. Adding older content moves it to the
// front with the new id and drops the old copy. Of the 32 distinct texts added, only the newest 25
// remain, t29 down to t5.
TEST(ClipboardHistory, NewestFirstWithoutRepeatsAndCappedAt25) {
  ClipboardHistory history;
  EXPECT_TRUE(history.add(entry_for("A")));
  EXPECT_FALSE(history.add(entry_for("A", 2)));  // same as the newest: ignored
  EXPECT_TRUE(history.add(entry_for("B")));
  EXPECT_TRUE(history.add(entry_for("A", 3)));
  ASSERT_EQ(history.entries().size(), 2u);
  EXPECT_EQ(history.entries()[0].content, "A");
  EXPECT_EQ(history.entries()[0].id, "c-1-3");
  EXPECT_EQ(history.entries()[1].content, "B");

  for (int i = 0; i < 30; ++i) history.add(entry_for("t" + std::to_string(i)));
  ASSERT_EQ(history.entries().size(), 25u);
  EXPECT_EQ(history.entries().front().content, "t29");
  EXPECT_EQ(history.entries().back().content, "t5");
}

// clipboard_text_from_utf16 takes a byte count, stops at the first NUL, maps lone surrogates to
// U+FFFD and refuses a count of 1. It accepts 256,000 bytes and refuses 256,002. The UTF-8 form
// also stops at NUL and replaces invalid or cut-off bytes. It is limited to 128,000 UTF-16 units
// counting the added NUL, so 127,999 ASCII bytes pass and 128,000 do not.
TEST(ClipboardBlocks, SizeRuleNulAndSurrogates) {
  const std::u16string text = u"hi\U0001F600";
  std::u16string with_nul = text + u'\0' + u"after";
  EXPECT_EQ(clipboard_text_from_utf16(with_nul.data(), with_nul.size() * 2), "hi\U0001F600");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  EXPECT_EQ(clipboard_text_from_utf16(lone, sizeof lone), "a\uFFFDb\uFFFD");
  const char16_t no_nul[] = {u'x', u'y'};
  EXPECT_EQ(clipboard_text_from_utf16(no_nul, sizeof no_nul), "xy");
  EXPECT_FALSE(clipboard_text_from_utf16(no_nul, 1));
  const std::u16string big(128001, u'a');  // 256,002 bytes
  EXPECT_FALSE(clipboard_text_from_utf16(big.data(), big.size() * 2));
  EXPECT_TRUE(clipboard_text_from_utf16(big.data(), 256000));

  EXPECT_EQ(clipboard_text_from_utf8("ok\xff\xc3"), "ok\uFFFD\uFFFD");
  EXPECT_EQ(clipboard_text_from_utf8(std::string_view("a\0b", 3)), "a");
  EXPECT_TRUE(clipboard_text_from_utf8(std::string(127999, 'a')));   // 128,000 units with the NUL
  EXPECT_FALSE(clipboard_text_from_utf8(std::string(128000, 'a')));
  EXPECT_FALSE(clipboard_text_from_utf8(std::string(10'000'000, 'a')));
  EXPECT_EQ(utf16_with_nul("\U0001F600"), std::u16string(u"\U0001F600") + u'\0');
}

// A clipboard whose counter and text the test sets.
class ScriptedClipboard : public Clipboard {
 public:
  // Starts at 7, and copy() bumps it before each tick, so the first three copies carry 8, 9 and
  // 10.
  std::uint32_t sequence = 7;
  std::optional<std::string> text;
  // Counts read_text calls, so tests can show that the watcher reads only when the counter moves.
  int reads = 0;
  std::uint32_t sequence_number() override { return sequence; }
  std::optional<std::string> read_text() override {
    ++reads;
    return text;
  }
  Status write_text(const std::string&) override { return ok_status(); }
  Status write_files(const std::vector<std::string>&) override { return ok_status(); }
};

class ClipboardWatcherTest : public ::testing::Test {
 protected:
  // Parses every recorded delivery and collects the payloads of the named event, in delivery
  // order.
  std::vector<Json> events(std::string_view name) {
    std::vector<Json> out;
    for (const auto& d : shell_.deliveries()) {
      const Json message = Json::parse(d.message);
      if (message["event"] == name) out.push_back(message["payload"]);
    }
    return out;
  }
  // Acts like a new clipboard owner: new text and a bumped counter, then one tick. That tick must
  // ask to be polled again after kClipboardPollMs.
  void copy(std::string text) {
    clipboard_.text = std::move(text);
    ++clipboard_.sequence;
    EXPECT_EQ(watcher_.tick(), kClipboardPollMs);
  }

  test::RecordingShell shell_;
  EventBus bus_{shell_};
  ScriptedClipboard clipboard_;
  ClipboardStore store_;
  // A fixed clock makes entry ids predictable: c-1700000000 followed by the counter.
  ClipboardWatcher watcher_{clipboard_, store_, bus_, [] { return std::uint64_t{1700000000}; }};
};

// The first tick only records the starting counter. The second sees it unchanged, so neither tick
// reads the text.
TEST_F(ClipboardWatcherTest, WhatIsThereAtStartIsNotCapturedAndAnUnchangedCounterReadsNothing) {
  clipboard_.text = "already there";
  watcher_.tick();
  watcher_.tick();
  EXPECT_EQ(clipboard_.reads, 0);
  EXPECT_TRUE(store_.entries().empty());
}

// The repeat at counter 9 adds nothing, so the secret copy at counter 10 becomes the second entry.
// Its id is c-1700000000-10, and its preview is its first six characters plus the bullets.
TEST_F(ClipboardWatcherTest, EachNewCopySendsTheListThenTheToastAndRepeatsSendNothing) {
  copy("first");
  copy("first");  // a new owner with the same text: no entry, no events
  copy("sk-live-token-0123456789");
  const auto updates = events("zivo://clipboard-update");
  const auto toasts = events("zivo://clipboard-toast");
  ASSERT_EQ(updates.size(), 2u);
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(updates[1].size(), 2u);
  EXPECT_EQ(toasts[1]["is_secret"], true);
  EXPECT_EQ(toasts[1]["id"], "c-1700000000-10");
  EXPECT_EQ(toasts[1]["preview"], "sk-liv" + bullets());
  // Update before toast for the same copy.
  const auto all = shell_.deliveries();
  // The second-to-last delivery is the list update, and the last one is the toast.
  EXPECT_NE(all[all.size() - 2].message.find("clipboard-update"), std::string::npos);
}

// The counter moves to 8 with no readable text: one read, and nothing stored. Setting text without
// moving the counter causes no second read. The blank copy at 9 is read, but it is neither stored
// nor announced.
TEST_F(ClipboardWatcherTest, AnUnreadableOrBlankChangeIsSkippedAndNotRetried) {
  clipboard_.text.reset();
  ++clipboard_.sequence;
  watcher_.tick();
  clipboard_.text = "now readable";  // same counter: the change was already looked at
  watcher_.tick();
  EXPECT_EQ(clipboard_.reads, 1);
  copy("   \n ");
  EXPECT_TRUE(store_.entries().empty());
  EXPECT_TRUE(shell_.deliveries().empty());
}

}  // namespace
}  // namespace zivo
