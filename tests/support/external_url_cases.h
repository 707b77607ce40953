#pragma once
// A table of web addresses and what open_external_url's check makes of them with one IDNA mapping.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/url/external_url.h"

namespace zivo::test {

struct ExternalUrlCase {
  const char* what;
  std::string url;
  std::optional<std::string> opened;  // nullopt: refused with "Malformed URL"
};

inline void expect_external_url_targets(const std::vector<ExternalUrlCase>& cases, const DomainToAscii& to_ascii) {
  for (const auto& c : cases) {
    const auto target = external_url_target(c.url, to_ascii);
    if (c.opened) {
      ASSERT_TRUE(target.ok()) << c.what << ": " << target.error();
      EXPECT_EQ(target.value(), *c.opened) << c.what;
    } else {
      ASSERT_FALSE(target.ok()) << c.what << " opened " << target.value();
      EXPECT_EQ(target.error(), "Malformed URL") << c.what;
    }
  }
}

}  // namespace zivo::test
