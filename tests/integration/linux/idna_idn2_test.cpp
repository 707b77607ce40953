// The web addresses open_external_url hands on, with host names mapped by libidn2.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../support/external_url_cases.h"
#include "ports/idna.h"

namespace zivo {
namespace {

// Each case gives a description, the URL handed in and the URL expected out; an expected nullopt
// means the URL is refused. The shared helper runs the cases through idna_to_ascii.
TEST(IdnaIdn2, InternationalisedHostsOpenAsABrowserWouldMapThem) {
  const std::vector<test::ExternalUrlCase> cases = {
      {"sharp s is kept (non-transitional)", "https://fa\xC3\x9F.example/", "https://xn--fa-hia.example/"},
      {"upper case is folded", "https://B\xC3\x9C" "CHER.Example/a?b", "https://xn--bcher-kva.example/a?b"},
      {"full-width letters", "https://\xEF\xBD\x82\xC3\xBC" "cher.example/", "https://xn--bcher-kva.example/"},
      {"ideographic full stop separates labels", "https://b\xC3\xBC" "cher\xE3\x80\x82" "example/",
       "https://xn--bcher-kva.example/"},
      {"Japanese labels", "https://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/",
       "https://xn--r8jz45g.xn--zckzah/"},
      {"percent-encoded UTF-8", "https://fa%C3%9F.example/", "https://xn--fa-hia.example/"},
      {"final sigma is kept", "https://\xCF\x82.example/", "https://xn--3xa.example/"},
      {"an A-label stays", "https://xn--fa-hia.example/", "https://xn--fa-hia.example/"},
      {"U+FFFD", "https://\xEF\xBF\xBD.example/", std::nullopt},
      {"invalid UTF-8 behind a percent sign", "https://%FF.example/", std::nullopt},
      {"a joiner out of context", "https://a\xE2\x80\x8D" "b.example/", std::nullopt},
      {"a space the mapping lets through", "https://\xC3\xBC%20x.example/", std::nullopt},
      {"an A-label hiding a C1 control", "https://xn--a-ka.example/", std::nullopt},
      {"an A-label hiding U+FFFD", "https://xn--zn7c.example/", std::nullopt},
  };
  test::expect_external_url_targets(cases, idna_to_ascii);
}

// Calls the adapter directly with bare host names rather than whole URLs.
TEST(IdnaIdn2, TheAdapterRefusesWhatTheLibraryRefuses) {
  EXPECT_EQ(idna_to_ascii("fa\xC3\x9F.example"), "xn--fa-hia.example");
  // The explicit length 6 keeps the embedded NUL: "a", NUL, "b", ".", and the two bytes of "ü".
  // Without it the string would end after "a".
  EXPECT_EQ(idna_to_ascii(std::string("a\0b.\xC3\xBC", 6)), std::nullopt);
  // A lone UTF-8 lead byte with no continuation byte.
  EXPECT_EQ(idna_to_ascii("\xC3"), std::nullopt);
  // An A-label the library refuses, so the adapter must refuse it too.
  EXPECT_EQ(idna_to_ascii("xn--zz.example"), std::nullopt);
}

}  // namespace
}  // namespace zivo
