#include "core/shell/program_data.h"

#include <gtest/gtest.h>

#include "core/events/event_names.h"
#include "core/mediaproto/media_protocol.h"
#include "core/shell/shell_config.h"

namespace zivo {
namespace {

TEST(ProgramDataFolder, PrefersLocalAppDataThenThePlatformFolderThenTemp) {
  const std::filesystem::path temp = path_from_utf8("/tmp");
  EXPECT_EQ(program_data_folder("/home/ann/AppData", "/home/ann/.local/share", temp),
            path_from_utf8("/home/ann/AppData/Zivo"));
  EXPECT_EQ(program_data_folder(std::nullopt, "/home/ann/.local/share", temp),
            path_from_utf8("/home/ann/.local/share/Zivo"));
  EXPECT_EQ(program_data_folder("", std::nullopt, temp), path_from_utf8("/tmp/Zivo"));
  EXPECT_EQ(program_data_folder(std::nullopt, std::nullopt, temp), path_from_utf8("/tmp/Zivo"));
}

TEST(ProgramDataFolder, KeepsNonAsciiFolderNames) {
  const auto folder = program_data_folder("/home/Zoë/data", std::nullopt, "/tmp");
  EXPECT_EQ(path_to_utf8(folder.parent_path()), "/home/Zoë/data");
  EXPECT_EQ(path_to_utf8(folder.filename()), "Zivo");
}

TEST(DiagLine, IsBracketedSecondsThenMessage) {
  EXPECT_EQ(diag_line(1700000000, "boot eye=visor"), "[1700000000] boot eye=visor\n");
  EXPECT_EQ(diag_line(-5, "early"), "[0] early\n");
}

TEST(BrowserArguments, AreTheFixedFiveHundredTwentyFiveCharacters) {
  EXPECT_EQ(kBrowserArguments.size(), 525u);
  EXPECT_TRUE(kBrowserArguments.ends_with("--js-flags=--max-old-space-size=28"));
}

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
  for (std::string_view bad : {"zivo://", "lyrics-sync", "zivo://Lyrics", "zivo://a b", "http://x",
                               "zivo://a\"b"}) {
    EXPECT_FALSE(events::is_valid_event_name(bad)) << bad;
  }
}

}  // namespace
}  // namespace zivo
