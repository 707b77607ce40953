// What a notification shows: the texts of a toast payload (a real XML parse that decodes only the
// predefined and numeric references), the app name rules and a desktop notification's body.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/notifications/app_name.h"
#include "core/notifications/notification_sources.h"
#include "core/notifications/toast_payload.h"

namespace zivo {

// Printers for gtest, so that a failed comparison shows the title and body, or each field of a
// notification, in readable form.
void PrintTo(const NotificationTexts& t, std::ostream* os) { *os << '"' << t.title << "\" / \"" << t.body << '"'; }
void PrintTo(const WinNotification& n, std::ostream* os) {
  *os << n.id << " " << n.app_name << " / " << n.title << " / " << n.body << " @" << n.timestamp;
}

namespace {

// Wraps the given elements in toast, visual and a generic binding, so each case lists only its
// bindings.
std::string toast(const std::string& bindings) {
  return "<toast><visual><binding template=\"ToastGeneric\">" + bindings + "</binding></visual></toast>";
}

TEST(ToastTexts, TitleAndBodyFromTheVisibleTextElements) {
  struct Case {
    const char* name;
    std::string payload;
    NotificationTexts want;
  };
  // The title is the first non-blank text, and the body joins the rest with a middle dot. With no
  // text, the title is New Notification and the body is empty. Because decoding happens once,
  // &amp;lt; ends up as the four characters &lt;.
  const Case cases[] = {
      {"no text element", toast("<image src=\"a.png\"/>"), {"New Notification", ""}},
      {"one text", toast("<text>Hello</text>"), {"Hello", ""}},
      {"blanks between are dropped", toast("<text>A</text><text>  </text><text>\n</text><text>B</text>"), {"A", "B"}},
      {"three texts", toast("<text>A</text><text>B</text><text>C</text>"), {"A", "B \u00B7 C"}},
      {"attributes on the element", toast("<text hint-maxLines=\"1\" id=\"2\">Hi</text>"), {"Hi", ""}},
      {"trimmed at both ends", toast("<text>\n   Padded\t </text>"), {"Padded", ""}},
      {"entities decoded once", toast("<text>Tom &amp; Jerry</text><text>&amp;lt;</text>"), {"Tom & Jerry", "&lt;"}},
      {"all predefined and numeric references",
       toast("<text>&lt;&gt;&quot;&apos;&#39;&#x263A;</text>"), {"<>\"''\u263A", ""}},
      {"CDATA is text too", toast("<text><![CDATA[a < b]]></text>"), {"a < b", ""}},
      {"control characters become spaces", toast("<text>one&#x9;two\nthree</text>"), {"one two three", ""}},
      {"texts outside a binding count, in document order",
       "<toast><text>First</text><actions/><visual><text>Second</text></visual></toast>", {"First", "Second"}},
      {"only elements named text", toast("<textual>no</textual><Text>no</Text><text>yes</text>"), {"yes", ""}},
  };
  // Each case is named in the failure output.
  for (const auto& c : cases) EXPECT_EQ(toast_texts(c.payload), c.want) << c.name;
}

TEST(ToastTexts, HostileOrBrokenPayloadsGiveNoTextAndNeverExpandDeclarations) {
  // Not XML, or not well-formed: nothing is guessed out of it.
  const std::string broken[] = {"", "plain text", "<toast><text>Open", "<toast><text>A</toast>",
                                "\xFF\xFE<\0t\0"};
  // Empty input, plain text, unclosed or mismatched elements and non-XML bytes all give the
  // default title rather than a partial result.
  for (const auto& payload : broken) {
    EXPECT_EQ(toast_texts(payload), (NotificationTexts{"New Notification", ""})) << payload;
  }

  // Entities a DOCTYPE declares are never defined: the reference stays as it was written.
  const std::string bomb =
      "<!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>" +
      toast("<text>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</text>");
  // Declared entities are not expanded, so the title keeps the ten references exactly as written.
  EXPECT_EQ(toast_texts(bomb).title, "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;");

  const std::string external = "<!DOCTYPE t [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + toast("<text>&x;</text>");
  // An external entity is not resolved either, and the reference text itself becomes the title.
  EXPECT_EQ(toast_texts(external).title, "&x;");

  // Deep nesting costs neither stack nor a crash.
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<g>";
  deep += "<text>bottom</text>";
  for (int i = 0; i < 10000; ++i) deep += "</g>";
  // The text is still found beneath 10000 open elements.
  EXPECT_EQ(toast_texts(deep).title, "bottom");
}

TEST(ToastTexts, LongTextsAreCutAtACharacterBoundary) {
  // A 1 MB payload: one long title of two-byte letters, and many texts that make a long body.
  std::string long_title;
  while (long_title.size() < 1'000'000) long_title += "\u00E9";
  // A title of about 1 MB of two-byte é characters is cut to at most kMaxNotificationTextBytes,
  // with kCutMark included in that limit.
  const auto texts = toast_texts(toast("<text>" + long_title + "</text>"));
  EXPECT_LE(texts.title.size(), kMaxNotificationTextBytes);
  EXPECT_EQ(texts.title.substr(texts.title.size() - kCutMark.size()), kCutMark);
  EXPECT_EQ(texts.title.substr(0, 4), "\u00E9\u00E9");
  // Whole characters only: no lone continuation byte before the mark.
  const std::string kept = texts.title.substr(0, texts.title.size() - kCutMark.size());
  // An even byte count before the mark means the cut fell between whole é characters.
  EXPECT_EQ(kept.size() % 2, 0u);

  std::string many;
  // 20000 text elements make a body far past the limit.
  for (int i = 0; i < 20000; ++i) many += "<text>line</text>";
  const auto body = toast_texts(toast(many)).body;
  EXPECT_LE(body.size(), kMaxNotificationTextBytes);
  // rfind from position 0 checks that the capped body still starts with the joined texts.
  EXPECT_EQ(body.rfind("line \u00B7 line", 0), 0u);
}

TEST(ToastTexts, BadUtf8IsReplacedNotPassedOn) {
  // Each invalid byte becomes U+FFFD: the lead byte C3 followed by an ASCII parenthesis, and a
  // lone FF.
  EXPECT_EQ(one_line_text("a\xC3(b\xFF"), "a\uFFFD(b\uFFFD");
  // The control characters 0x01, DEL, the two-byte U+0085 and the newline become spaces, and the
  // ends are trimmed. That leaves the two spaces between tab and end.
  EXPECT_EQ(one_line_text("\x01tab\x7F\xC2\x85" "end\n"), "tab  end");
}

TEST(AppName, KnownAppsDerivedNamesAndTheGmailRule) {
  struct Case {
    const char* id;
    const char* title;
    const char* body;
    const char* want;
  };
  // Blank ids give Windows, and known ids give a short name. A Gmail mention in the title or body
  // names Gmail. Otherwise the segment after the last dot, cut at _ or !, is returned with its
  // first letter upper-cased, and an empty segment falls back to Windows.
  const Case cases[] = {
      {"", "", "", "Windows"},
      {"   ", "", "", "Windows"},
      {"com.squirrel.Discord.Discord", "", "", "Discord"},
      {"Microsoft.MSEdge.Stable_8wekyb3d8bbwe!App", "", "", "Edge"},
      {"Chrome", "Hi", "", "Chrome"},
      {"chrome-gmail-app", "Hi", "", "Chrome"},  // chrome is tested before gmail
      {"chrome-gmail-app", "New mail in Gmail", "", "Gmail"},
      {"Chrome", "Inbox", "see https://mail.google.com/x", "Gmail"},
      {"308046B0AF4A39CB", "Inbox", "GMAIL digest", "Gmail"},
      {"Mozilla.Firefox", "", "", "Firefox"},
      {"microsoft.windowscommunicationsapps_8wekyb3d8bbwe!microsoft.windowslive.mail", "", "", "Mail"},
      {"MSTeams_8wekyb3d8bbwe!MSTeams", "", "", "Teams"},
      {"NVIDIA.GeForceExperience", "", "", "NVIDIA"},
      {"Contoso.PhotoEditor_abc123!App", "", "", "PhotoEditor"},
      {"Contoso.", "", "", "Windows"},
      {"C:\\Program Files\\Tool\\tool.exe", "", "", "Exe"},
      {"..\\..\\evil/../x.photo", "", "", "Photo"},
      {"vendor.\u00DFtool", "", "", "SStool"},  // full upper-casing may grow the letter
      {"vendor.\u00E9diteur_1", "", "", "\u00C9diteur"},
      {"plain", "", "", "Plain"},
  };
  // The id is printed with each failure.
  for (const auto& c : cases) EXPECT_EQ(notification_app_name(c.id, c.title, c.body), c.want) << c.id;
}

TEST(DesktopNotification, SummaryBodyMarkupAndIds) {
  // Body markup is removed and &amp; is decoded; the id is kDesktopIdBase plus the serial, and the
  // timestamp passes through.
  const auto n = desktop_notification(1, "Firefox", "Build done", "<b>All</b> 3 &amp; <a href=\"https://x\">tests</a>", 7);
  EXPECT_EQ(n.app_name, "Firefox");
  EXPECT_EQ(n.title, "Build done");
  EXPECT_EQ(n.body, "All 3 & tests");
  EXPECT_EQ(n.timestamp, 7u);
  EXPECT_EQ(n.id, kDesktopIdBase + 1);
  // A different serial gives a different id.
  EXPECT_NE(desktop_notification(2, "x", "y", "", 7).id, n.id);

  struct Case {
    const char* name;
    const char* app;
    const char* summary;
    const char* body;
    WinNotification want;
  };
  // An empty app and summary become Desktop and New Notification. A body that isn't markup is kept
  // as written. Line breaks become single spaces, and a Gmail mention renames the app.
  const Case cases[] = {
      {"no app, no summary", "", "", "", {0, "Desktop", "New Notification", "", 0}},
      {"body that is not markup stays as written", "notify-send", "t", "a < b && c", {0, "Notify-send", "t", "a < b && c", 0}},
      {"multi-line summary is one line", "app", "one\ntwo", "x\r\ny", {0, "App", "one two", "x y", 0}},
      {"gmail in the text names Gmail", "Chromium", "You have mail", "from Gmail", {0, "Gmail", "You have mail", "from Gmail", 0}},
  };
  for (const auto& c : cases) {
    auto got = desktop_notification(5, c.app, c.summary, c.body, 0);
    // The id is zeroed, since only the other fields are compared here.
    got.id = 0;
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace zivo
