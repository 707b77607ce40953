/*
 * Tests the address checks used before opening or launching anything. external_url_target trims
 * white space, refuses control characters, unparsable addresses and non-http(s) schemes with fixed
 * texts, and returns a normalised URL. It can map internationalised hosts through a DomainToAscii
 * callback. check_launch_target and launch_failure_text cover launch targets and their failure
 * messages.
 */
#include "core/url/external_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zivo {
namespace {

// Normalisation lowercases the scheme and host, drops the default port 443, removes the ./ segment
// and percent-encodes the non-ASCII query character as UTF-8.
TEST(ExternalUrlTarget, TrimsASecureAddressAndReturnsItNormalised) {
  const auto target = external_url_target("   HTTPS://Example.COM:443/a/./b?q=ä  \n");
  ASSERT_TRUE(target.ok()) << target.error();
  EXPECT_EQ(target.value(), "https://example.com/a/b?q=%C3%A4");
}

TEST(ExternalUrlTarget, TrimsUnicodeWhiteSpaceToo) {
  // U+00A0 NO-BREAK SPACE before, U+3000 IDEOGRAPHIC SPACE after.
  const auto target = external_url_target("\xC2\xA0http://example.com\xE3\x80\x80");
  ASSERT_TRUE(target.ok()) << target.error();
  // A bare host gains a / path.
  EXPECT_EQ(target.value(), "http://example.com/");
}

// Blank input fails the character check rather than the parse. A NUL or control character in the
// path is also caught by the character check. A port above 65535, a missing host or a space in the
// host counts as malformed.
TEST(ExternalUrlTarget, RefusesWhatItCannotOpenWithTheProductTexts) {
  struct Case {
    std::string url;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "Invalid URL characters"},
      {"   ", "Invalid URL characters"},
      {"https://exam\tple.com/", "Invalid URL characters"},
      {"https://example.com/a\nb", "Invalid URL characters"},
      {"https://example.com/\x7F", "Invalid URL characters"},
      {"https://example.com/\xC2\x85x", "Invalid URL characters"},  // U+0085
      {"https://example.com/\xC2\x9F", "Invalid URL characters"},   // U+009F
      {std::string("https://example.com/\0", 21), "Invalid URL characters"},
      {"https:", "Malformed URL"},
      {"https://", "Malformed URL"},
      {"example.com", "Malformed URL"},
      {"https://exa mple.com/", "Malformed URL"},
      {"https://example.com:99999/", "Malformed URL"},
      {"mailto:someone@example.com", "Only http/https URLs are supported"},
      {"javascript:alert(1)", "Only http/https URLs are supported"},
      {"file:///etc/passwd", "Only http/https URLs are supported"},
      {"ftp://example.com/", "Only http/https URLs are supported"},
  };
  for (const Case& c : cases) {
    const auto target = external_url_target(c.url);
    ASSERT_FALSE(target.ok()) << "accepted: " << c.url;
    EXPECT_EQ(target.error(), c.error) << c.url;
  }
}

// The callback maps exactly one host and returns nothing for any other.
TEST(ExternalUrlTarget, OpensAnInternationalisedHostInItsAsciiFormAndRefusesAHiddenControl) {
  const DomainToAscii idna = [](std::string_view domain) -> std::optional<std::string> {
    if (domain == "fa\xC3\x9F.example") return "xn--fa-hia.example";
    return std::nullopt;
  };
  const auto target = external_url_target(" https://fa\xC3\x9F.example/a ", idna);
  ASSERT_TRUE(target.ok()) << target.error();
  EXPECT_EQ(target.value(), "https://xn--fa-hia.example/a");

  // Two hosts already written with xn-- labels, and a non-ASCII host the callback cannot map, are
  // all refused as malformed.
  for (const char* url : {"https://xn--a-ka.example/", "https://xn--zn7c/", "https://other.\xC3\xBC/"}) {
    const auto refused = external_url_target(url, idna);
    ASSERT_FALSE(refused.ok()) << url;
    EXPECT_EQ(refused.error(), "Malformed URL") << url;
  }
  // Without a mapping an internationalised host cannot be checked, so it is not opened.
  EXPECT_EQ(external_url_target("https://fa\xC3\x9F.example/").error(), "Malformed URL");
}

TEST(ExternalUrlTarget, AllowsCharactersNextToTheControlRange) {
  // U+00A0 inside and U+007E are fine; only 0-31 and 127-159 are control characters.
  const auto target = external_url_target("https://example.com/~a\u00A0b");
  ASSERT_TRUE(target.ok()) << target.error();
  EXPECT_EQ(target.value(), "https://example.com/~a%C2%A0b");
}

// Empty text and any C0, DEL or C1 control character, including a NUL inside the string, all give
// the same text.
TEST(CheckLaunchTarget, RefusesEmptyTargetsAndControlCharacters) {
  for (const std::string& target :
       {std::string(), std::string("C:\\a\rb"), std::string("x\x1B"), std::string("a\xC2\x80"),
        std::string("\x7F"), std::string("a\0b", 3)}) {
    const Status status = check_launch_target(target);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Invalid launch target");
  }
}

// These targets show no trimming and no scheme check: a lone space, quotes, semicolons, non-ASCII
// paths and a non-http scheme all pass.
TEST(CheckLaunchTarget, AcceptsPathsAndAddressesWithSpacesAndQuotes) {
  EXPECT_TRUE(check_launch_target("C:\\Program Files\\App \"x\"\\app.exe").ok());
  EXPECT_TRUE(check_launch_target(" ").ok());
  EXPECT_TRUE(check_launch_target("ms-settings:bluetooth").ok());
  EXPECT_TRUE(check_launch_target("/home/ü/a b;c").ok());
}

// An integer is shown as a Win32 code, while a text reason is shown in the parentheses as given.
TEST(LaunchFailureText, NamesTheTargetAndTheCode) {
  EXPECT_EQ(launch_failure_text("C:\\x.exe", 2), "Failed to launch 'C:\\x.exe' (Win32 code 2)");
  EXPECT_EQ(launch_failure_text("https://example.com/", 0),
            "Failed to launch 'https://example.com/' (Win32 code 0)");
  EXPECT_EQ(launch_failure_text("/x", "No such file or directory"),
            "Failed to launch '/x' (No such file or directory)");
}

}  // namespace
}  // namespace zivo
