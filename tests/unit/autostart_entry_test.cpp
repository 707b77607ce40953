/*
 * Checks the pure helpers behind a desktop-entry autostart file: which folder holds it, how the
 * executable path is cleaned and quoted for the Exec line, which paths are refused, and how a
 * file's text reads as enabled or not. No file is written; each helper is called on strings.
 */
#include "core/resource/autostart_entry.h"

#include <gtest/gtest.h>

namespace zivo {
namespace {

// An absolute XDG config home wins; a relative or empty one falls back to .config under home, and
// with no usable home there is no folder.
TEST(AutostartEntry, FolderPrefersAnAbsoluteXdgConfigHome) {
  using Opt = std::optional<std::string>;
  EXPECT_EQ(autostart_folder(Opt("/cfg"), Opt("/home/ann")), "/cfg/autostart");
  EXPECT_EQ(autostart_folder(Opt("relative/cfg"), Opt("/home/ann")), "/home/ann/.config/autostart");
  EXPECT_EQ(autostart_folder(Opt(""), Opt("/home/ann")), "/home/ann/.config/autostart");
  EXPECT_EQ(autostart_folder(std::nullopt, Opt("/home/ann")), "/home/ann/.config/autostart");
  EXPECT_EQ(autostart_folder(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(autostart_folder(Opt("x"), Opt("")), std::nullopt);
}

// Cleaning strips outer whitespace and quotes, so one or two quoted layers both end up in exactly
// one pair.
TEST(AutostartEntry, StoresThePathWithExactlyOnePairOfQuotes) {
  struct Case {
    const char* given;
    const char* exec;
  };
  const Case cases[] = {
      {"/opt/zivo/zivo", R"("/opt/zivo/zivo")"},
      {"  \"/opt/zivo/zivo\"  ", R"("/opt/zivo/zivo")"},
      {"\" \"/opt/my apps/zivo\" \"", R"("/opt/my apps/zivo")"},
      // The quoting rule's reserved characters, then the string value's own backslash escape.
      {"/opt/a$b`c\"d/zivo", R"("/opt/a\$b\`c\"d/zivo")"},
      {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
      // % would start a field code.
      {"/opt/100%/zivo", R"("/opt/100%%/zivo")"},
  };
  for (const auto& c : cases) {
    auto exec = quote_exec_argument(clean_executable_path(c.given));
    ASSERT_TRUE(exec) << c.given;
    EXPECT_EQ(exec.value(), c.exec) << c.given;
  }
}

// A tab and DEL are refused the same way as a line break.
TEST(AutostartEntry, APathThatCannotSitOnOneLineIsRefused) {
  // A line break would start a new key in the file.
  for (const char* path : {"/opt/zivo\nHidden=true", "/opt/zi\tvo", "/opt/\x7F"}) {
    auto exec = autostart_entry_text(path);
    ASSERT_FALSE(exec) << path;
    EXPECT_EQ(exec.error(), "the path holds a control character");
  }
}

// The entry reads as on only with a non-empty Exec and no Hidden=true; CRLF line ends and spaces
// around the equals sign are accepted.
TEST(AutostartEntry, TheWrittenFileReadsAsOnAndOnlyAnExecLineWithoutHiddenCounts) {
  auto text = autostart_entry_text("/opt/zivo/zivo");
  ASSERT_TRUE(text);
  EXPECT_NE(text.value().find("\nExec=\"/opt/zivo/zivo\"\n"), std::string::npos) << text.value();
  EXPECT_TRUE(text.value().starts_with("[Desktop Entry]\n"));
  EXPECT_TRUE(autostart_entry_enabled(text.value()));

  struct Case {
    const char* file;
    bool enabled;
  };
  const Case cases[] = {
      {"", false},
      {"[Desktop Entry]\nExec=\n", false},
      {"[Desktop Entry]\r\nExec = zivo\r\n", true},
      {"[Desktop Entry]\nExec=zivo\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=zivo\nHidden=false\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(autostart_entry_enabled(c.file), c.enabled) << c.file;
}

}  // namespace
}  // namespace zivo
