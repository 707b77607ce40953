/*
 * Checks how a service base address is picked from an optional override, which host names count as
 * loopback or as inside a domain, how a file name is taken from a URL, and the exact texts users
 * see for HTTP failures, statuses and sizes.
 */
#include <gtest/gtest.h>

#include "core/net/http.h"
#include "core/net/service_address.h"

namespace zivo {
namespace {

TEST(ServiceAddress, DefaultsAndOverrides) {
  // A missing override and a blank one both fall back to the default forecast base.
  EXPECT_EQ(service_base(kForecastService, std::nullopt).value(), "https://api.open-meteo.com");
  EXPECT_EQ(service_base(kForecastService, std::string(" ")).value(), "https://api.open-meteo.com");
  EXPECT_EQ(service_base(kForecastService, std::string("http://127.0.0.1:8123")).value(), "http://127.0.0.1:8123");
  // A trailing slash is dropped from an accepted override.
  EXPECT_EQ(service_base(kForecastService, std::string("http://localhost:8123/")).value(), "http://localhost:8123");
  // Scheme and host are lower-cased, and the https default port 443 is removed from the result.
  EXPECT_EQ(service_base(kGeocodingService, std::string("HTTPS://Geo.Example:443")).value(), "https://geo.example");
  // Each of these gets the same refusal naming the geocoding variable: plain http off loopback, a
  // name that only starts like localhost, a path, credentials, a query, another scheme, or no
  // scheme at all.
  for (const char* bad : {"http://geo.example", "http://localhost.example.org:80", "https://geo.example/v1",
                          "https://u:p@geo.example", "https://geo.example?x=1", "ftp://127.0.0.1", "127.0.0.1:80"}) {
    EXPECT_EQ(service_base(kGeocodingService, std::string(bad)).error(),
              "ZIVO_GEOCODING_URL must be an https address (or http on localhost/127.0.0.1) with only a scheme, host and port")
        << bad;
  }
}

TEST(ServiceAddress, HostRules) {
  EXPECT_TRUE(is_loopback_host("localhost."));
  EXPECT_FALSE(is_loopback_host("localhost.example.org"));
  EXPECT_FALSE(is_loopback_host("127.0.0.2"));
  // A host matches the domain itself or a subdomain on a dot boundary, so a shared suffix without
  // the dot, or the domain used as a prefix, does not count.
  EXPECT_TRUE(host_within("zivo.app", "zivo.app"));
  EXPECT_TRUE(host_within("www.zivo.app.", "zivo.app"));
  EXPECT_FALSE(host_within("notzivo.app", "zivo.app"));
  EXPECT_FALSE(host_within("zivo.app.evil.example", "zivo.app"));
  // The name is the last path segment, percent-decoded and without the query; a path ending in a
  // slash gives an empty name.
  EXPECT_EQ(url_file_name(*parse_url("https://h/a/b%20c.exe?x=y")), "b c.exe");
  EXPECT_EQ(url_file_name(*parse_url("https://h/")), "");
}

TEST(Http, TextsForUsers) {
  WebRequest request;
  request.timeout = std::chrono::milliseconds(6000);
  request.max_body_bytes = 5 * 1024 * 1024;
  // 6000 ms is shown as whole seconds and 5 * 1024 * 1024 bytes as 5 MB.
  EXPECT_EQ(http_error_text(HttpErrorKind::kTimeout, request), "Request timed out after 6 s");
  EXPECT_EQ(http_error_text(HttpErrorKind::kTooLarge, request), "Response exceeds the 5 MB limit");
  EXPECT_EQ(http_error_text(HttpErrorKind::kTooManyRedirects, request), "Too many redirects (more than 5)");
  // A connect error puts the library's detail after a colon.
  EXPECT_EQ(http_error_text(HttpErrorKind::kConnect, request, "Couldn't connect to server"),
            "Could not connect: Couldn't connect to server");
  // Known statuses get their reason phrase, while 599 gets only the number; 1500 stays in bytes
  // and 65536 becomes 64 KB.
  EXPECT_EQ(http_status_text(404), "404 Not Found");
  EXPECT_EQ(http_status_text(599), "599");
  EXPECT_EQ(size_text(1500), "1500 bytes");
  EXPECT_EQ(size_text(64 * 1024), "64 KB");
}

}  // namespace
}  // namespace zivo
