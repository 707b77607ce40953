/*
 * Checks parse_url, which turns text into a Url with separate fields and an href() serialisation,
 * first against a table of inputs and then in focused tests. Each table row pairs an input with
 * the href it must produce, or with nullopt when it must be refused. Every accepted href is parsed
 * again and must come back unchanged. An overload takes a DomainToAscii callback for non-ASCII
 * domains; FakeIdna answers it from a fixed map and records each domain it is asked about.
 */
#include "core/url/url.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zivo {
namespace {

struct Case {
  // Raw bytes handed to parse_url; a row can hold invalid UTF-8 or a NUL, and the row that starts
  // with NUL builds its std::string with an explicit length so the literal is not cut short at the
  // NUL.
  std::string input;
  std::optional<std::string> href;  // nullopt: the input is not an absolute URL
};

// Lets googletest print a failing row by its quoted input, and lets the mapping test stream a row
// into its messages; argument-dependent lookup finds it because it shares Case's namespace.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << '"' << c.input << '"'; }

// Expectations follow the WHATWG URL Standard and its shared test data.
const std::vector<Case> kCases = {
    // Scheme, authority and the default port.
    {"HTTP://EXAMPLE.com:80/a/../b", "http://example.com/b"},
    {"https://[::1]:8080", "https://[::1]:8080/"},
    {"https:example.org", "https://example.org/"},
    {"http:\\\\\\\\a\\b", "http://a/b"},
    {"https://////example.com///", "https://example.com///"},
    {"ht+tp-.://a", "ht+tp-.://a"},
    {"ws://a:80/", "ws://a/"},
    {"wss://a:443/", "wss://a/"},
    {"ftp://a:21/", "ftp://a/"},
    {"ws://a:443/", "ws://a:443/"},
    {"http://example.com:0080/", "http://example.com/"},
    {"http://f:00000000000000000000080/c", "http://f/c"},
    {"http://example.com:65535/", "http://example.com:65535/"},
    {"http://example.com:65536/", std::nullopt},
    {"http://f:b/c", std::nullopt},
    {"http://f: /c", std::nullopt},
    {"https://x:/", "https://x/"},
    {"foo://x:", "foo://x"},
    {"https://", std::nullopt},
    {"https:", std::nullopt},
    {"example.com", std::nullopt},
    {"1http://a", std::nullopt},
    {"http ://a", std::nullopt},
    {"", std::nullopt},
    // User info.
    {"http://a@b@c/", "http://a%40b@c/"},
    {"http://::@c@d:2", "http://:%3A%40c@d:2/"},
    {"http://&a:foo(b]c@d:2/", "http://&a:foo(b%5Dc@d:2/"},
    {"https://test:@test", "https://test@test/"},
    {"https://:@test", "https://test/"},
    {"http://user:pa ss@h/", "http://user:pa%20ss@h/"},
    {"http://@/x", std::nullopt},
    {"http://a:b@/", std::nullopt},
    // Domains.
    {"http://exa mple.com", std::nullopt},
    {"http://%41.com/", "http://a.com/"},
    {"http://a%2eb/", "http://a.b/"},
    {"http://%zz.com/", std::nullopt},
    {"http://a%00b/", std::nullopt},
    {"http://a<b/", std::nullopt},
    {"http://a^b/", std::nullopt},
    {"http://a|b/", std::nullopt},
    {"http://./", "http://./"},
    {"http://example.com./", "http://example.com./"},
    {"http://XN--BCHER-KVA.example/", "http://xn--bcher-kva.example/"},
    {"http://xn--/", std::nullopt},
    {"http://xn--abc-/", std::nullopt},
    {"http://bücher.example/", std::nullopt},  // no IDNA mapping given: see below
    // Punycode that hides a C1 control, U+FFFD or a noncharacter.
    {"http://xn--a-ka.example/", std::nullopt},  // U+0085
    {"http://xn--5a/", std::nullopt},            // U+009F
    {"http://xn--zn7c.example/", std::nullopt},  // U+FFFD
    {"http://xn--ab-gg4n/", std::nullopt},       // "a", U+FFFD, "b"
    {"http://xn--x-v49h/", std::nullopt},        // U+FDD0
    {"http://xn--1n7c/", std::nullopt},          // U+FFFF
    {"http://xn--h50i/", std::nullopt},          // U+1FFFE
    {"http://xn--tda.example/", "http://xn--tda.example/"},  // "ü" is fine
    // IPv4, including hex, octal and short forms.
    {"http://0x7f.1/", "http://127.0.0.1/"},
    {"http://0x/", "http://0.0.0.0/"},
    {"http://4294967295/", "http://255.255.255.255/"},
    {"http://0xffffffff/", "http://255.255.255.255/"},
    {"http://00000000000000000000001/", "http://0.0.0.1/"},
    {"http://0300.0250.0.1/", "http://192.168.0.1/"},
    {"http://1.0x10000/", "http://1.1.0.0/"},
    {"http://1.16777215/", "http://1.255.255.255/"},
    {"http://1.2.3.4./", "http://1.2.3.4/"},
    {"http://4294967296/", std::nullopt},
    {"http://0x100000000/", std::nullopt},
    {"http://0x10000000000000000000/", std::nullopt},
    {"http://1.16777216/", std::nullopt},
    {"http://256.1/", std::nullopt},
    {"http://1.2.3.4.5/", std::nullopt},
    {"http://08/", std::nullopt},
    {"http://foo.09/", std::nullopt},
    {"http://foo.0x/", std::nullopt},
    {"http://0..0x300/", std::nullopt},
    // IPv6, serialised compressed.
    {"http://[0:0::1]/", "http://[::1]/"},
    {"http://[::]/", "http://[::]/"},
    {"http://[1:0:0:2::3:0]/", "http://[1::2:0:0:3:0]/"},
    {"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
    {"http://[::ffff:1.2.3.4]/", "http://[::ffff:102:304]/"},
    {"http://[0:0:0:0:0:0:1.2.3.4]/", "http://[::102:304]/"},
    {"http://[2001:DB8::A:0:0:0:1]/", "http://[2001:db8:0:a::1]/"},
    {"non-special://[1:2:0:0:5:0:0:0]/", "non-special://[1:2:0:0:5::]/"},
    {"http://[::1]:/", "http://[::1]/"},
    {"http://[1:2:3:4:5:6:7:8:9]/", std::nullopt},
    {"http://[1::2::3]/", std::nullopt},
    {"http://[1:::2]/", std::nullopt},
    {"http://[:1]/", std::nullopt},
    {"http://[::1.2.3.04]/", std::nullopt},
    {"http://[::1.2.3]/", std::nullopt},
    {"http://[0:0:0:0:0:0:0:1.2.3.4]/", std::nullopt},
    {"http://[www.example.com]/", std::nullopt},
    {"http://[::1]x/", std::nullopt},
    // Paths: dot segments (also percent-encoded), backslashes, encode sets.
    {"http://a/b/%2e%2e/c", "http://a/c"},
    {"http://a/b/.%2E/c", "http://a/c"},
    {"http://a/./b/.", "http://a/b/"},
    {"http://a/b/..", "http://a/"},
    {"http://example.com/foo\\bar", "http://example.com/foo/bar"},
    {"foo://example.com/foo\\bar", "foo://example.com/foo\\bar"},
    {"http://f:21/ b ? d # e ", "http://f:21/%20b%20?%20d%20#%20e"},
    {"http://h/a^b`c{d}e|f", "http://h/a%5Eb%60c%7Bd%7De|f"},
    {"http://example.com/%zz%", "http://example.com/%zz%"},
    {"http://a/\001b", "http://a/%01b"},
    {"http://a?b", "http://a/?b"},
    {"http://a#b", "http://a/#b"},
    // Query and fragment encode sets; "'" only for special schemes, "`" only in fragments.
    {"http://example.com/ä?q=ä#ä", "http://example.com/%C3%A4?q=%C3%A4#%C3%A4"},
    {"http://example.com/?'\"<>`#'\"<>`", "http://example.com/?%27%22%3C%3E`#'%22%3C%3E%60"},
    {"foo://h/?'", "foo://h/?'"},
    {"https://example/%?%#%", "https://example/%?%#%"},
    // Invalid UTF-8 becomes U+FFFD.
    {"http://a/\xFF", "http://a/%EF%BF%BD"},
    // Leading and trailing C0 controls and spaces go; tabs and newlines go from everywhere.
    {"  \t http://ex\tample.com/\n  ", "http://example.com/"},
    {std::string("\0http://a/\x1F", 11), "http://a/"},
    {"http://f:\n/c", "http://f/c"},
    // file: URLs.
    {"file:///etc/passwd", "file:///etc/passwd"},
    {"file://localhost/x", "file:///x"},
    {"file://LOCALHOST/x", "file:///x"},
    {"file://C:/x", "file:///C:/x"},
    {"file:///C|/demo", "file:///C:/demo"},
    {"file:c:\\foo", "file:///c:/foo"},
    {"file:///C:/a/../..", "file:///C:/"},
    {"file://host/share/x", "file://host/share/x"},
    {"file:", "file:///"},
    {"file:x", "file:///x"},
    {"file://host:80/", std::nullopt},
    // Non-special schemes: opaque paths and opaque hosts.
    {"mailto:a@b.c", "mailto:a@b.c"},
    {"javascript:alert(1)", "javascript:alert(1)"},
    {"lolscheme:x x#x x", "lolscheme:x x#x%20x"},
    {"data:a ?x", "data:a%20?x"},
    {"foo:", "foo:"},
    {"foo://", "foo://"},
    {"foo:///x", "foo:///x"},
    {"foo:/x", "foo:/x"},
    {"foo:/.//not-a-host/", "foo:/.//not-a-host/"},
    {"web+demo:/path/..//not-a-host/", "web+demo:/.//not-a-host/"},
    {"sc://\xC3\xB1.com/", "sc://%C3%B1.com/"},
    {"sc://%/", "sc://%/"},
    {"sc://a\177b/", "sc://a%7Fb/"},
    {"sc://a b/", std::nullopt},
    {"sc://:/", std::nullopt},
    {"sc://@/", std::nullopt},
    {"sc://[/", std::nullopt},
};

class ParseUrlTable : public testing::TestWithParam<Case> {};

TEST_P(ParseUrlTable, NormalisesOrRefusesTheInput) {
  const Case& c = GetParam();
  const std::optional<Url> url = parse_url(c.input);
  if (!c.href) {
    // googletest streams the message only when the expectation fails, which here means url holds a
    // value, so url-> is never reached on an empty optional.
    EXPECT_FALSE(url.has_value()) << "parsed as " << url->href();
    return;
  }
  // ASSERT ends this row on failure, so the dereferences below always have a value.
  ASSERT_TRUE(url.has_value());
  // The match is exact, including IPv6 compression: [1:0:0:2::3:0] expands to 1:0:0:2:0:0:3:0,
  // where two runs of two zeros tie and the first is compressed, giving [1::2:0:0:3:0].
  EXPECT_EQ(url->href(), *c.href);
  // A serialised URL parses back to itself.
  const std::optional<Url> again = parse_url(url->href());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->href(), *c.href);
}

INSTANTIATE_TEST_SUITE_P(Standard, ParseUrlTable, testing::ValuesIn(kCases));

// Stands in for the platform's UTS #46 mapping: a few domains and what it would make of them.
struct FakeIdna {
  // A key may map to nullopt, which makes the callback refuse that domain; a domain missing from
  // the map is refused as well.
  std::map<std::string, std::optional<std::string>> table;
  std::vector<std::string> asked;
  DomainToAscii function() {
    // The lambda keeps this, so the FakeIdna must outlive every parse that uses the returned
    // function.
    return [this](std::string_view domain) -> std::optional<std::string> {
      asked.emplace_back(domain);
      // The map's std::less<std::string> has no string_view lookup, hence the copy of the key.
      const auto found = table.find(std::string(domain));
      return found == table.end() ? std::nullopt : found->second;
    };
  }
};

TEST(ParseUrl, MapsAnInternationalisedHostAndChecksWhatTheMappingMakesOfIt) {
  FakeIdna idna;
  // The Bü key is split into two adjacent literals because a hex escape takes every hex digit that
  // follows, so \xBCcher would swallow the c into the escape.
  idna.table = {
      {"fa\xC3\x9F.example", "xn--fa-hia.example"},
      {"B\xC3\xBC" "cher.EXAMPLE", "XN--BCHER-KVA.example"},
      {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1", "127.0.0.1"},  // full-width digits
      {"refused.\xC3\xBC", std::nullopt},
      {"hidden.\xC3\xBC", "hidden.xn--zn7c"},              // a label that decodes to U+FFFD
      {"still.\xC3\xBC", "still.\xC3\xBC"},               // not ASCII after mapping
      {"spaced.\xC3\xBC", "a b.xn--tda"},                  // a forbidden code point
  };
  // The percent-encoded row decodes to the first key's bytes before mapping, and the uppercase
  // mapped result is lowercased in href; the refused rows fail because the mapping refuses, has no
  // entry, or returns a host the parser then rejects, so the mapped host is checked as well as the
  // input.
  const std::vector<Case> cases = {
      {"https://fa\xC3\x9F.example/", "https://xn--fa-hia.example/"},
      {"https://fa%C3%9F.example/x", "https://xn--fa-hia.example/x"},  // decoded before mapping
      {"https://B\xC3\xBC" "cher.EXAMPLE/", "https://xn--bcher-kva.example/"},
      {"http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", "http://127.0.0.1/"},
      {"https://refused.\xC3\xBC/", std::nullopt},
      {"https://hidden.\xC3\xBC/", std::nullopt},
      {"https://still.\xC3\xBC/", std::nullopt},
      {"https://spaced.\xC3\xBC/", std::nullopt},
      {"https://unknown.\xC3\xBC/", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Url> url = parse_url(c.input, idna.function());
    if (!c.href) {
      EXPECT_FALSE(url.has_value()) << c << " parsed as " << url->href();
      continue;
    }
    // A failed ASSERT here ends the whole test, skipping the rows after it.
    ASSERT_TRUE(url.has_value()) << c;
    EXPECT_EQ(url->href(), *c.href) << c;
  }

  // ASCII domains and the opaque hosts of other schemes never reach the mapping.
  idna.asked.clear();
  ASSERT_TRUE(parse_url("https://Example.COM/", idna.function()));
  ASSERT_TRUE(parse_url("https://xn--tda.example/", idna.function()));
  ASSERT_TRUE(parse_url("sc://\xC3\xB1.com/", idna.function()));
  EXPECT_TRUE(idna.asked.empty());
}

TEST(ParseUrl, SplitsAnAddressIntoItsParts) {
  // The scheme and host are lowercased; the last @ ends the user info, so the @ in p@ss becomes
  // %40 while %65 in the username stays as written; 8443 is kept as it is not https's default;
  // /a/./b/../c drops . and then b with .., leaving /a/c; query and fragment exclude their ? and
  // #.
  const auto url = parse_url("HTTPS://us%65r:p@ss@Example.COM:8443/a/./b/../c?x=1&y=%20#top");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "us%65r");
  EXPECT_EQ(url->password, "p%40ss");
  EXPECT_EQ(url->host, "example.com");
  EXPECT_TRUE(url->has_host);
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/a/c");
  EXPECT_EQ(url->query, "x=1&y=%20");
  EXPECT_EQ(url->fragment, "top");
}

TEST(ParseUrl, KeepsAbsentAndEmptyQueryAndFragmentApart) {
  const auto bare = parse_url("http://a/");
  const auto empty = parse_url("http://a/?#");
  ASSERT_TRUE(bare && empty);
  // Query and fragment are optionals: nullopt when the marker is absent, an empty string when ? or
  // # has nothing after it.
  EXPECT_FALSE(bare->query.has_value());
  EXPECT_FALSE(bare->fragment.has_value());
  EXPECT_EQ(empty->query, "");
  EXPECT_EQ(empty->fragment, "");
  EXPECT_FALSE(bare->port.has_value());
}

TEST(ParseUrl, GivesAMailLinkAnOpaquePathAndNoHost) {
  const auto url = parse_url("mailto:someone@example.com");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "mailto");
  // A scheme with no // gets no host, so everything after the colon, @ included, is the path.
  EXPECT_FALSE(url->has_host);
  EXPECT_EQ(url->host, "");
  EXPECT_EQ(url->path, "someone@example.com");
}

TEST(ParseUrl, SurvivesHostileLengths) {
  // Long digit runs must neither overflow the port or IPv4 arithmetic nor be accepted.
  EXPECT_FALSE(parse_url("http://a:" + std::string(5000, '9') + "/").has_value());
  // A host of 5000 nines, or 0x followed by 5000 f digits, is far above 2^32 minus 1 and must be
  // refused without wrapping around.
  EXPECT_FALSE(parse_url("http://" + std::string(5000, '9') + "/").has_value());
  EXPECT_FALSE(parse_url("http://0x" + std::string(5000, 'f') + "/").has_value());
  // The 3000-dot segment is an ordinary name, since only . and .. are dot segments; the first ../
  // removes it and the remaining 999 find nothing left to remove, so the path ends as /.
  const auto deep = parse_url("http://a/" + std::string(3000, '.') + "/" + [] {
    std::string dots;
    for (int i = 0; i < 1000; ++i) dots += "../";
    return dots;
  }());
  ASSERT_TRUE(deep.has_value());
  EXPECT_EQ(deep->path, "/");
}

}  // namespace
}  // namespace zivo
