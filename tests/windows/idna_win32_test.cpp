// Host names of web addresses mapped by IdnToAscii.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../support/external_url_cases.h"
#include "ports/idna.h"

namespace zivo {
namespace {

TEST(IdnaWin32, InternationalisedHostsOpenInTheirAsciiForm) {
  // Each case holds a name, an input address and the expected result; nullopt marks a host that
  // must be refused. Upper case, full-width letters and percent-encoded UTF-8 all have to reach
  // the same xn--bcher-kva label as the plain umlaut.
  const std::vector<test::ExternalUrlCase> cases = {
      {"umlaut", "https://b\xC3\xBC" "cher.example/a", "https://xn--bcher-kva.example/a"},
      {"upper case is folded", "https://B\xC3\x9C" "CHER.Example/", "https://xn--bcher-kva.example/"},
      {"full-width letters", "https://\xEF\xBD\x82\xC3\xBC" "cher.example/", "https://xn--bcher-kva.example/"},
      {"Japanese labels", "https://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/",
       "https://xn--r8jz45g.xn--zckzah/"},
      {"percent-encoded UTF-8", "https://b%C3%BC" "cher.example/", "https://xn--bcher-kva.example/"},
      {"U+FFFD", "https://\xEF\xBF\xBD.example/", std::nullopt},
      {"invalid UTF-8 behind a percent sign", "https://%FF.example/", std::nullopt},
      {"an A-label hiding a C1 control", "https://xn--a-ka.example/", std::nullopt},
  };
  // idna_to_ascii is handed to the shared helper as the mapping under test, so the table is
  // checked against this adapter.
  test::expect_external_url_targets(cases, idna_to_ascii);
}

// An empty string, a lone UTF-8 lead byte with no continuation, and a 0xFF byte, which never
// occurs in UTF-8, must each give nullopt rather than a partial mapping.
TEST(IdnaWin32, TheAdapterRefusesInvalidInput) {
  EXPECT_EQ(idna_to_ascii(""), std::nullopt);
  EXPECT_EQ(idna_to_ascii("\xC3"), std::nullopt);
  EXPECT_EQ(idna_to_ascii("a.\xFF"), std::nullopt);
}

}  // namespace
}  // namespace zivo
