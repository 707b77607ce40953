/*
 * Tests `answer_webview2_page_request` against a real page folder in the temporary directory, plus
 * the address and header helpers used for WebView2. The fixture writes an index page, a script
 * under assets, and a secret file beside the page folder to probe escapes. Each response is
 * checked for status, body and headers, and every rejected request must also have an empty body.
 */
#include "host/webview2/webview2_pages.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zivo {
namespace {

// Linear, case-sensitive search that returns the first matching header's value, or an empty string
// when none matches.
std::string header(const WebViewResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return {};
}

// A real page folder in the temporary folder, with one file outside it to try to reach.
class WebView2PagesTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps concurrent test runs in separate folders.
    base_ = std::filesystem::path(temp) / ("zivo-pages-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(base_ / "page" / "assets");
    write(base_ / "page" / "index.html", "<html>notch</html>");
    write(base_ / "page" / "assets" / "app.js", "console.log(1)");
    write(base_ / "secret.txt", "outside");
    // Taken last because std::filesystem::canonical requires the path to exist; the root is the
    // resolved page folder, not the base.
    root_ = std::filesystem::canonical(base_ / "page");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }
  static void write(const std::filesystem::path& path, std::string_view text) {
    // Binary mode keeps the bytes exact, so body comparisons match on Windows.
    std::ofstream(path, std::ios::binary) << text;
  }

  std::filesystem::path base_;
  std::filesystem::path root_;
};

TEST_F(WebView2PagesTest, PageFilesAreServedWithTheirTypeAndThePolicyAdmittingTheMediaOrigin) {
  // The query string does not change which file is served.
  const WebViewResponse page = answer_webview2_page_request(root_, "https://zivo.localhost/index.html?window=taskbar");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<html>notch</html>");
  // `rfind` with position 0 is a prefix test, so a charset after the media type is allowed.
  EXPECT_EQ(header(page, "Content-Type").rfind("text/html", 0), 0u);
  const std::string policy = header(page, "Content-Security-Policy");
  EXPECT_NE(policy.find("img-src 'self' data: blob: https://zivo-media.localhost"), std::string::npos) << policy;
  EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;

  const WebViewResponse script = answer_webview2_page_request(root_, "https://zivo.localhost/assets/app.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.body, "console.log(1)");

  // The bare origin is the notch page.
  EXPECT_EQ(answer_webview2_page_request(root_, "https://zivo.localhost/").body, "<html>notch</html>");
}

TEST_F(WebView2PagesTest, NothingOutsideThePageFolderOrOfAnotherOriginIsServed) {
  const struct {
    const char* uri;
    int status;
  } cases[] = {
      {"https://zivo.localhost/../secret.txt", 400},
      {"https://zivo.localhost/assets/..%2F..%2Fsecret.txt", 400},
      {"https://zivo.localhost/assets%5C..%5C..%5Csecret.txt", 400},
      {"https://zivo.localhost/C:%2Fwindows%2Fwin.ini", 400},
      {"https://zivo.localhost/missing.html", 404},
      {"https://zivo.localhost.evil/index.html", 404},
      {"https://zivo-media.localhost/index.html", 404},
  };
  for (const auto& c : cases) {
    const WebViewResponse response = answer_webview2_page_request(root_, c.uri);
    EXPECT_EQ(response.status, c.status) << c.uri;
    EXPECT_TRUE(response.body.empty()) << c.uri;
  }
}

TEST(WebView2AddressTest, MediaAddressesLoseQueryAndFragmentAndOtherOriginsAreNotMedia) {
  // The percent-encoded path is kept as it stands; only the query and fragment are cut. An origin
  // with no path, or a host that merely starts with the media host, yields nullopt.
  EXPECT_EQ(webview2_media_path("https://zivo-media.localhost/C%3A%5Cmedia%5Ca.png?v=2#x"),
            std::optional<std::string>("/C%3A%5Cmedia%5Ca.png"));
  EXPECT_EQ(webview2_media_path("https://zivo-media.localhost"), std::nullopt);
  EXPECT_EQ(webview2_media_path("https://zivo-media.localhost.example/a.png"), std::nullopt);
  EXPECT_EQ(webview2_media_path("https://zivo.localhost/a.png"), std::nullopt);
  EXPECT_EQ(webview2_page_url("index.html?window=lyrics"), "https://zivo.localhost/index.html?window=lyrics");
  EXPECT_EQ(webview2_page_filter(), "https://zivo.localhost/*");
  EXPECT_EQ(webview2_media_filter(), "https://zivo-media.localhost/*");
}

// A header is dropped whole when its name or value contains CR or LF, so a value cannot inject
// another header line. The kept lines are joined by CRLF with no trailing one.
TEST(WebView2AddressTest, TheHeaderBlockJoinsLinesAndDropsAnyHeaderThatCouldForgeAnother) {
  WebViewResponse response;
  response.status = 206;
  response.headers = {{"Content-Type", "video/mp4"},
                      {"Content-Range", "bytes 0-9/100"},
                      {"X-Bad", "a\r\nSet-Cookie: x=1"},
                      {"Bad\nName", "v"}};
  EXPECT_EQ(web_response_header_block(response), "Content-Type: video/mp4\r\nContent-Range: bytes 0-9/100");
  EXPECT_EQ(reason_phrase(206), "Partial Content");
  EXPECT_EQ(reason_phrase(416), "Range Not Satisfiable");
  // A status with no known phrase, such as 299, answers the generic "Error".
  EXPECT_EQ(reason_phrase(299), "Error");
}

}  // namespace
}  // namespace zivo
