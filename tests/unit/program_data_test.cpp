#include "core/shell/program_data.h"

#include <gtest/gtest.h>

#include "core/events/event_names.h"
#include "core/mediaproto/media_protocol.h"
#include "core/shell/shell_config.h"

namespace zivo {
namespace {

// The first argument wins when present, then the second, then the temp folder. Zivo is always
// appended. An empty first argument counts as absent, as the third case shows.
TEST(ProgramDataFolder, PrefersLocalAppDataThenThePlatformFolderThenTemp) {
  const std::filesystem::path temp = path_from_utf8("/tmp");
  EXPECT_EQ(program_data_folder("/home/ann/AppData", "/home/ann/.local/share", temp),
            path_from_utf8("/home/ann/AppData/Zivo"));
  EXPECT_EQ(program_data_folder(std::nullopt, "/home/ann/.local/share", temp),
            path_from_utf8("/home/ann/.local/share/Zivo"));
  EXPECT_EQ(program_data_folder("", std::nullopt, temp), path_from_utf8("/tmp/Zivo"));
  EXPECT_EQ(program_data_folder(std::nullopt, std::nullopt, temp), path_from_utf8("/tmp/Zivo"));
}

// The path round-trips through UTF-8, so a non-ASCII folder name comes back byte for byte.
TEST(ProgramDataFolder, KeepsNonAsciiFolderNames) {
  const auto folder = program_data_folder("/home/Zoë/data", std::nullopt, "/tmp");
  EXPECT_EQ(path_to_utf8(folder.parent_path()), "/home/Zoë/data");
  EXPECT_EQ(path_to_utf8(folder.filename()), "Zivo");
}

TEST(DiagLine, IsBracketedSecondsThenMessage) {
  EXPECT_EQ(diag_line(1700000000, "boot eye=visor"), "[1700000000] boot eye=visor\n");
  // Negative seconds are clamped to 0 rather than printed with a minus sign.
  EXPECT_EQ(diag_line(-5, "early"), "[0] early\n");
}

TEST(DiagLine, NoLoggedValueCanStartALineOfItsOwn) {
  struct Case {
    std::string message, line;
  };
  const Case cases[] = {
      {"boot eye=visor\n[1700000000] forged", "boot eye=visor\\n[1700000000] forged"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"},
      {std::string("nul\0bell\x07" "del\x7F", 13), "nul\\x00bell\\x07del\\x7F"},
      {"next line\xC2\x85 and\xE2\x80\xA8sep\xE2\x80\xA9", "next line\\u0085 and\\u2028sep\\u2029"},
      {"broken \xFF\xC3 end", "broken \\xFF\\xC3 end"},
      {"kept: Zo\xC3\xAB \xE2\x80\x94 C:\\Users\\ann \xF0\x9F\x8E\xB5", "kept: Zo\xC3\xAB \xE2\x80\x94 C:\\Users\\ann \xF0\x9F\x8E\xB5"},
  };
  for (const auto& c : cases) EXPECT_EQ(diag_line(7, c.message), "[7] " + c.line + "\n") << c.line;

  const std::string long_value = "x" + std::string(kDiagMessageMaxBytes, 'y');
  const std::string cut = diag_message_text(long_value);
  // long_value is kDiagMessageMaxBytes + 1 bytes. The first kDiagMessageMaxBytes bytes are kept,
  // and the ellipsis and (cut) are appended after them.
  EXPECT_EQ(cut, "x" + std::string(kDiagMessageMaxBytes - 1, 'y') + "\u2026(cut)");
  // A character that would straddle the cut is left out whole.
  const std::string accented = std::string(kDiagMessageMaxBytes - 1, 'a') + "\xC3\xAB";
  // The input is kDiagMessageMaxBytes + 1 bytes, with the two-byte character at the last two.
  // Keeping the full cap would split it, so only the max - 1 letters remain before the marker.
  EXPECT_EQ(diag_message_text(accented), std::string(kDiagMessageMaxBytes - 1, 'a') + "\u2026(cut)");
}

TEST(DiagLog, EntriesStopOnceTheLogIsFullWithOneNoticeAfterTheLastLine) {
  const std::string line = diag_line(7, "get_persisted_state eye=visor bg=blend");
  EXPECT_EQ(diag_entry_text(0, 7, "get_persisted_state eye=visor bg=blend"), line);
  // The first argument is the bytes already written. At max - size - 1, the line still ends one
  // byte short of the cap, so it is written alone.
  EXPECT_EQ(diag_entry_text(kDiagLogMaxBytes - line.size() - 1, 7, "get_persisted_state eye=visor bg=blend"), line);
  // At max - size, the line ends exactly at the cap, so the full-log notice follows it in the same
  // entry. Once the cap is reached or passed, nothing at all is written.
  EXPECT_EQ(diag_entry_text(kDiagLogMaxBytes - line.size(), 7, "get_persisted_state eye=visor bg=blend"),
            line + diag_line(7, kDiagLogFullNotice));
  EXPECT_EQ(diag_entry_text(kDiagLogMaxBytes, 7, "late"), "");
  EXPECT_EQ(diag_entry_text(kDiagLogMaxBytes + 500, 7, "late"), "");
}

TEST(BrowserArguments, AreTheFixedFiveHundredTwentyFiveCharacters) {
  // The exact length is pinned, so any edit to the argument text must also update this count.
  EXPECT_EQ(kBrowserArguments.size(), 525u);
  EXPECT_TRUE(kBrowserArguments.ends_with("--js-flags=--max-old-space-size=28"));
}

// The media origin appears in img-src, media-src and connect-src only, not in default-src. The ipc
// and asset origins are inserted exactly as passed.
TEST(ContentSecurityPolicy, AdmitsTheMediaOriginOnlyWhereMediaIsLoaded) {
  const std::string policy = content_security_policy(
      {.ipc = "ipc: http://ipc.localhost", .asset = "asset: http://asset.localhost",
       .media = local_scheme_origin(kMediaScheme)});
  EXPECT_EQ(policy,
            "default-src 'self' ipc: http://ipc.localhost; script-src 'self'; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob: asset: http://asset.localhost http://zivo-media.localhost; "
            "media-src 'self' blob: asset: http://asset.localhost http://zivo-media.localhost; "
            "font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost http://zivo-media.localhost; "
            "object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'none'");
}

TEST(EventNames, PagesMayEmitOnlyZivoNames) {
  EXPECT_TRUE(events::is_valid_event_name("zivo://lyrics-sync"));
  EXPECT_TRUE(events::is_valid_event_name(events::kStateSync));
  // Rejected: an empty name after the prefix, a missing or foreign scheme, an uppercase letter, a
  // space and a quote. The accepted name shows that lowercase letters and hyphens pass.
  for (std::string_view bad : {"zivo://", "lyrics-sync", "zivo://Lyrics", "zivo://a b", "http://x",
                               "zivo://a\"b"}) {
    EXPECT_FALSE(events::is_valid_event_name(bad)) << bad;
  }
}

}  // namespace
}  // namespace zivo
