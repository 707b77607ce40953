/*
 * Tests for the updater's rules: checking the feed address, comparing versions, and reading either
 * a latest.json feed or a GitHub release. Other tests decide whether a download may be installed
 * and as what kind of file, and cover the helpers for progress, digests and paths, plus the batch
 * script that swaps in the new executable. Errors come back as exact user-facing strings, so each
 * case compares the full text.
 */
#include "core/updater/updater.h"

#include <gtest/gtest.h>

namespace zivo {
namespace {

// A well-formed 64-digit hex digest for cases where the checksum itself is not under test.
const std::string kDigest(64, 'a');

TEST(Updater, FeedAddressHostsAreComparedAfterParsing) {
  // The address is trimmed. https is accepted for any host, but plain http only for a loopback
  // host.
  EXPECT_EQ(check_feed_address(" https://any.example/latest.json ").value(), "https://any.example/latest.json");
  EXPECT_EQ(check_feed_address("http://localhost:8123/latest.json").value(), "http://localhost:8123/latest.json");
  EXPECT_EQ(check_feed_address("http://0x7f.1/latest.json").value(), "http://127.0.0.1/latest.json");
  EXPECT_EQ(check_feed_address("  ").error(), "No update feed URL configured yet");
  for (const char* bad : {"http://updates.zivo.app/latest.json", "http://localhost.example.org/latest.json",
                          "http://127.0.0.1.example.org/x", "http://localhost@evil.example/x", "ftp://x/latest.json",
                          "https://bücher.example/latest.json", "not a url"}) {
    EXPECT_EQ(check_feed_address(bad).error(), "Update feed URL must use https://") << bad;
  }
  // The status text carries the code and its standard reason phrase.
  EXPECT_EQ(update_status_text(503), "Update server returned HTTP 503 Service Unavailable");
}

TEST(Updater, VersionComparison) {
  struct Case {
    std::string_view feed, current;
    bool newer;
  };
  // Leading v's of any case and surrounding spaces are dropped, and missing parts equal zero, so
  // 1.2 equals 1.2.0. Parts compare as numbers (10 beats 9), build metadata after + is ignored,
  // and a part like x counts no higher than 0. An unreadable feed version is not newer.
  for (const Case& c : std::initializer_list<Case>{{"V1.0.28", "1.0.28", false},
                                                   {"1.0.29-beta", "1.0.28", true},
                                                   {"V1.2", "1.2.0", false},
                                                   {"2.x", "1.9.9", true},
                                                   {"2.x", "2.0.0", false},
                                                   {"1.0.28+build.7", "1.0.28", false},
                                                   {"1.10.0", "1.9.99", true},
                                                   {" vv1.0.30 ", "1.0.28", true},
                                                   {"garbage", "0.0.1", false}}) {
    EXPECT_EQ(is_newer_version(c.feed, c.current), c.newer) << c.feed << " vs " << c.current;
  }
  EXPECT_EQ(without_leading_v("vV1.0.28"), "1.0.28");
}

TEST(Updater, LatestJsonForm) {
  // The latest.json form: version, notes, download_url and sha256.
  auto r = read_update_feed(R"({"version":"v1.0.30","notes":"Faster","download_url":"https://updates.zivo.app/Zivo.exe","sha256":")" + kDigest + "\"}");
  ASSERT_TRUE(r) << r.error();
  const UpdateCheckResult result = make_check_result("1.0.28", r.value());
  // The check result drops the leading v from the feed version and sets update_available from the
  // comparison.
  EXPECT_EQ(to_json(result).dump(),
            R"({"current_version":"1.0.28","latest_version":"1.0.30","update_available":true,"notes":"Faster",)"
            R"("download_url":"https://updates.zivo.app/Zivo.exe","sha256":")" + kDigest + "\"}");
  auto bare = read_update_feed(R"({"version":"1.0.28","download_url":"https://x/a.exe"})");
  ASSERT_TRUE(bare);
  // Without notes or sha256, notes becomes an empty string and sha256 null.
  EXPECT_EQ(to_json(make_check_result("1.0.28", bare.value())).dump(),
            R"({"current_version":"1.0.28","latest_version":"1.0.28","update_available":false,"notes":"",)"
            R"("download_url":"https://x/a.exe","sha256":null})");
}

TEST(Updater, GitHubReleaseFormChoosesTheAsset) {
  // Wraps an asset list in a release object with a tag_name and a null body, and returns an empty
  // release when reading fails.
  auto pick = [](std::string assets) {
    auto r = read_update_feed(R"({"tag_name":"v2.0.0","body":null,"assets":)" + assets + "}");
    EXPECT_TRUE(r) << assets;
    return r ? r.value() : FeedRelease{};
  };
  // An .exe asset is chosen over a .zip, with the extension matched in any case.
  EXPECT_EQ(pick(R"([{"name":"app.zip","browser_download_url":"https://h/app.zip"},{"name":"App.EXE","browser_download_url":"https://h/App.EXE"}])")
                .download_url,
            "https://h/App.EXE");
  // Among .exe assets, the one with setup in its name wins even when listed second.
  EXPECT_EQ(pick(R"([{"name":"x.exe","browser_download_url":"https://h/x.exe"},{"name":"x-setup.exe","browser_download_url":"https://h/x-setup.exe"}])")
                .download_url,
            "https://h/x-setup.exe");
  // With no .exe asset the release still reads but has no download URL. A null body gives empty
  // notes.
  EXPECT_EQ(pick(R"([{"name":"notes.txt","browser_download_url":"https://h/n"}])").download_url, std::nullopt);
  EXPECT_EQ(pick("[]").notes, "");
  // The asset's digest is taken only in GitHub's "sha256:" form.
  EXPECT_EQ(pick(R"([{"name":"z.exe","browser_download_url":"u","digest":"sha256:)" + kDigest + "\"}]").sha256, kDigest);
  EXPECT_EQ(pick(R"([{"name":"z.exe","browser_download_url":"u","digest":"md5:abc"}])").sha256, std::nullopt);
  // A different algorithm, or a sha256 value shorter than 64 digits, gives no digest.
  EXPECT_EQ(pick(R"([{"name":"z.exe","browser_download_url":"u","digest":"sha256:abc"}])").sha256, std::nullopt);
}

TEST(Updater, FeedsThatFitNeitherForm) {
  // All of these share one message: no download, a numeric version, an asset without a URL, assets
  // as an object, an array, non-JSON, a duplicated key and an empty body.
  for (const std::string body : {R"({"version":"1.0.30","notes":"no download"})", R"({"version":1,"download_url":"u"})",
                                 R"({"tag_name":"v1","assets":[{"name":"a.exe"}]})", R"({"tag_name":"v1","assets":{}})",
                                 R"(["version"])", "<html>", R"({"version":"1","download_url":"u","version":"2"})", ""}) {
    EXPECT_EQ(read_update_feed(body).error(), "Feed response did not match latest.json or GitHub Releases JSON schema")
        << body;
  }
}

TEST(Updater, DownloadRules) {
  struct Case {
    std::string_view url;
    std::optional<std::string> digest;
    std::string_view error;  // empty: accepted
  };
  // Uppercase hex digits are accepted and come back lowercased.
  const std::string upper(64, 'F');
  // The cases cover, in turn, stray characters such as a tab or a C1 control, malformed URLs (no
  // host, non-ASCII host, port above 65535), and the https rule with loopback as its only
  // exception. Then come the checksum rules: the product's own domain, its subdomains and the name
  // with a trailing dot need a valid 64-digit checksum. Other hosts get separate messages for a
  // missing and a malformed one.
  for (const Case& c : std::initializer_list<Case>{
           {"https://updates.zivo.app/Zivo.exe", kDigest, ""},
           {" https://cdn.example/Zivo.exe ", upper, ""},
           {"http://127.0.0.1:9/Zivo.exe", kDigest, ""},
           {"", kDigest, "Invalid update URL"},
           {"https://cdn.example/Zi\tvo.exe", kDigest, "Invalid update URL"},
           {"https://cdn.example/Zi\xc2\x85vo.exe", kDigest, "Invalid update URL"},
           {"https://", kDigest, "Malformed update URL"},
           {"https://bücher.example/Zivo.exe", kDigest, "Malformed update URL"},
           // A backslash ends the host as in a browser: the host is the product's.
           {"https://updates.zivo.app\\@cdn.example/x.exe", std::nullopt, "Official Zivo update requires a valid 64-character SHA-256 checksum"},
           {"https://cdn.example:99999/Zivo.exe", kDigest, "Malformed update URL"},
           {"http://cdn.example/Zivo.exe", kDigest, "Update URL must use https://"},
           {"http://localhost.example.org/Zivo.exe", kDigest, "Update URL must use https://"},
           {"file:///C:/Zivo.exe", kDigest, "Update URL must use https://"},
           {"https://updates.zivo.app/Zivo.exe", std::string(63, 'a'), "Official Zivo update requires a valid 64-character SHA-256 checksum"},
           {"https://www.zivo.app./Zivo.exe", std::nullopt, "Official Zivo update requires a valid 64-character SHA-256 checksum"},
           {"https://cdn.zivo.app/Zivo.exe", std::string(""), "Official Zivo update requires a valid 64-character SHA-256 checksum"},
           {"https://zivo.app@cdn.example/Zivo.exe", std::nullopt, "Update has no SHA-256 checksum to verify the download; refused to install it"},
           {"https://cdn.example/Zivo.exe", std::string("  "), "Update has no SHA-256 checksum to verify the download; refused to install it"},
           {"https://notzivo.app/Zivo.exe", std::string(63, 'a'), "Update SHA-256 checksum must be 64 hexadecimal digits"},
           {"https://cdn.example/Zivo.exe", std::string(63, 'a') + "g", "Update SHA-256 checksum must be 64 hexadecimal digits"},
       }) {
    const auto plan = plan_download(c.url, c.digest);
    if (c.error.empty()) {
      ASSERT_TRUE(plan) << c.url << ": " << plan.error();
      EXPECT_EQ(plan.value().expected_sha256.size(), 64u);
      // The all-a and all-F inputs must come back as 64 a's or 64 f's, so the stored digest is
      // lowercase.
      EXPECT_EQ(plan.value().expected_sha256, std::string(64, plan.value().expected_sha256[0] == 'a' ? 'a' : 'f'));
    } else {
      ASSERT_FALSE(plan) << c.url;
      EXPECT_EQ(plan.error(), c.error) << c.url;
    }
  }
}

TEST(Updater, InstallerOrExecutableFromTheFileName) {
  // kDigest lets every URL pass the checksum rules, so only the planned kind is checked.
  auto kind = [](std::string_view url) { return plan_download(url, kDigest).value().kind; };
  EXPECT_EQ(kind("https://h/Zivo-Setup-1.0.30.exe"), UpdateKind::kInstaller);
  EXPECT_EQ(kind("https://h/dl/Zivo.MSI"), UpdateKind::kMsiInstaller);
  // A percent-encoded dot is decoded before the extension is read.
  EXPECT_EQ(kind("https://h/dl/Zivo%2Emsi"), UpdateKind::kMsiInstaller);
  // Only the file name counts, not the folders, the host or the query.
  EXPECT_EQ(kind("https://setup.example/setup/Zivo.exe?from=setup.msi"), UpdateKind::kExecutable);
  EXPECT_EQ(kind("https://h/Zivo.exe#setup"), UpdateKind::kExecutable);
  // The staged file name carries the extension its kind needs.
  EXPECT_EQ(staged_file_name(UpdateKind::kExecutable), "Zivo_new.exe");
  EXPECT_EQ(staged_file_name(UpdateKind::kMsiInstaller), "Zivo_new.msi");
}

TEST(Updater, ProgressDigestsAndPaths) {
  // The four cases fit round(85 x received / total) held within 5..90. So 0 gives 5, 500 of 1000
  // gives 43, 1000 gives 85, and 5000 would be 425 but is held at 90.
  EXPECT_EQ(download_percent(0, 1000), 5);
  EXPECT_EQ(download_percent(500, 1000), 43);  // 42.5 rounds up
  EXPECT_EQ(download_percent(1000, 1000), 85);
  EXPECT_EQ(download_percent(5000, 1000), 90);
  EXPECT_EQ(progress_json("verifying", 94).dump(), R"({"stage":"verifying","percent":94})");
  EXPECT_EQ(hex_lower(std::vector<std::uint8_t>{0x00, 0xAB, 0xff}), "00abff");
  // Digests compare without regard to case.
  EXPECT_TRUE(digests_match(kDigest, std::string(64, 'A')));
  EXPECT_FALSE(digests_match(kDigest, std::string(64, 'b')));
  // & and % both have special meaning to cmd and are flagged, while spaces and parentheses are
  // not.
  EXPECT_TRUE(has_unsafe_path_characters("C:\\Apps & Tools\\Zivo.exe"));
  EXPECT_TRUE(has_unsafe_path_characters("C:\\100%\\Zivo.exe"));
  EXPECT_FALSE(has_unsafe_path_characters("C:\\Program Files (x86)\\Zivo\\Zivo.exe"));
  EXPECT_EQ(updater_user_agent("1.0.28"), "ZivoUpdater/1.0.28");
}

TEST(Updater, SwapScript) {
  // The script polls once a second until the given process id is no longer listed. It then tries
  // to move the staged file over the target up to 15 times, a second apart, starts the target
  // whether or not the move worked, and deletes itself.
  const std::string script = swap_script("C:\\Users\\a\\AppData\\Local\\Zivo\\updates\\Zivo_new.exe", "C:\\Apps\\Zivo.exe", 4242);
  EXPECT_EQ(script,
            "@echo off\r\n"
            "set \"STAGED=C:\\Users\\a\\AppData\\Local\\Zivo\\updates\\Zivo_new.exe\"\r\n"
            "set \"TARGET=C:\\Apps\\Zivo.exe\"\r\n"
            ":wait\r\n"
            "tasklist /FI \"PID eq 4242\" /NH 2>NUL | find \"4242\" >NUL\r\n"
            "if errorlevel 1 goto swap\r\n"
            "timeout /t 1 /nobreak >NUL\r\n"
            "goto wait\r\n"
            ":swap\r\n"
            "set RETRIES=0\r\n"
            ":retry\r\n"
            "move /Y \"%STAGED%\" \"%TARGET%\" >NUL 2>&1\r\n"
            "if not errorlevel 1 goto launch\r\n"
            "set /a RETRIES+=1\r\n"
            "if %RETRIES% GEQ 15 goto launch\r\n"
            "timeout /t 1 /nobreak >NUL\r\n"
            "goto retry\r\n"
            ":launch\r\n"
            "start \"\" \"%TARGET%\"\r\n"
            "del \"%~f0\"\r\n");
}

}  // namespace
}  // namespace zivo
