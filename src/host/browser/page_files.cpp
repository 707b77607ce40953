/*
 * Maps a browser request onto the page bundle. percent_decode underlies query_value and
 * page_path_segments, and the checked segments go to find_page_file, which resolves them against
 * the canonical root. page_content_type, inject_host_script and read_whole_file then shape what is
 * served. Path safety comes in two steps: each decoded segment is screened for separators and dot
 * names, then the resolved real path must still lie under the root, which catches links that point
 * outside it.
 */
#include "host/browser/page_files.h"

#include "core/common/ascii.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/shell/shell_config.h"

namespace zivo {
namespace {

// Called on decoded text, so "%2F" or "%2e%2e" is refused like its literal form; bytes of 0x80 and
// above pass, so UTF-8 names stay usable.
bool is_safe_segment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  return std::none_of(segment.begin(), segment.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // ':' would name a drive or an alternate data stream on Windows.
    return byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == ':';
  });
}

// UTF-8 text as a path on every platform (a plain std::string is the ANSI code page on Windows).
std::filesystem::path utf8_path(std::string_view text) {
  // Viewing the same bytes as char8_t selects the path constructor that reads UTF-8.
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // An escape needs two more characters: for "a%4", at i 1 the sum i + 2 is 3, not below the
      // size 3, so the whole text is refused rather than kept literally.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = ascii_hex_value(text[i + 1]);
      const int low = ascii_hex_value(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // Any byte can come out, including NUL and '/', so callers check the decoded text.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (plus_is_space && text[i] == '+') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

Result<std::optional<std::string>> query_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const auto equals = pair.find('=');
    // The name is matched as sent, before decoding, and the first matching pair wins; in
    // "label&x=1" the pair "label" has no '=' and yields an empty value.
    if (pair.substr(0, equals) == name) {
      auto value = percent_decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
      if (!value) return fail("malformed query value: " + std::string(name));
      return std::optional<std::string>(std::move(*value));
    }
    // Once the last pair has been checked, an absent name gives an empty optional, not a failure.
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::optional<std::string>();
}

std::optional<std::vector<std::string>> page_path_segments(std::string_view relative_path) {
  std::vector<std::string> segments;
  for (;;) {
    const auto slash = relative_path.find('/');
    // An empty path, or a leading, trailing or doubled slash, yields an empty segment, which
    // refuses the whole path.
    auto segment = percent_decode(relative_path.substr(0, slash));
    if (!segment || !is_safe_segment(*segment)) return std::nullopt;
    segments.push_back(std::move(*segment));
    if (slash == std::string_view::npos) return segments;
    relative_path.remove_prefix(slash + 1);
  }
}

std::optional<std::filesystem::path> find_page_file(const std::filesystem::path& canonical_root,
                                                    const std::vector<std::string>& segments) {
  std::filesystem::path candidate = canonical_root;
  for (const auto& segment : segments) candidate /= utf8_path(segment);
  std::error_code error;
  // canonical fails for a missing file and follows links, so the checks below see where the path
  // really leads.
  const std::filesystem::path real = std::filesystem::canonical(candidate, error);
  if (error) return std::nullopt;
  // Compared by components, so "/page2" is not taken for a file inside "/page".
  const auto [root_end, real_rest] = std::mismatch(canonical_root.begin(), canonical_root.end(), real.begin(), real.end());
  if (root_end != canonical_root.end() || real_rest == real.end()) return std::nullopt;
  // Folders and other non-regular entries are not served; an error here also returns false and so
  // refuses.
  if (!std::filesystem::is_regular_file(real, error)) return std::nullopt;
  return real;
}

std::string_view page_content_type(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // Only the text after the last dot counts: "app.min.JS" gives "js", and a name ending in a dot
  // gives an empty extension and the default type.
  const std::string extension = ascii_lowered(file_name.substr(dot + 1));
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"html", "text/html; charset=utf-8"},
      {"js", "application/javascript; charset=utf-8"},
      {"mjs", "application/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"ico", "image/x-icon"},
      {"json", "application/json"},
      {"woff2", "font/woff2"},
      {"webp", "image/webp"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
  };
  for (const auto& [known, type] : kTypes) {
    if (extension == known) return type;
  }
  return "application/octet-stream";
}

std::string inject_host_script(std::string_view html) {
  // Searched lowered so "<HEAD>" matches; the positions found are used on the original html, which
  // keeps its own casing.
  const std::string lower_html = ascii_lowered(html);
  std::size_t at = 0;
  for (std::size_t head = lower_html.find("<head"); head != std::string::npos;
       head = lower_html.find("<head", head + 1)) {
    // A "<head" at the very end has no next byte and is skipped.
    const char next = head + 5 < lower_html.size() ? lower_html[head + 5] : '\0';
    // "<header>" is not the head.
    if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r') {
      const auto close = lower_html.find('>', head);
      if (close != std::string::npos) {
        at = close + 1;
        break;
      }
    }
  }
  if (at == 0) {
    // No head: after the doctype, so the page stays out of quirks mode.
    const auto start = lower_html.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && lower_html.compare(start, 9, "<!doctype") == 0) {
      const auto close = lower_html.find('>', start);
      if (close != std::string::npos) at = close + 1;
    }
  }
  // With neither a head nor a doctype, at stays 0 and the tag leads the document.
  std::string out(html.substr(0, at));
  out += kHostScriptTag;
  out += html.substr(at);
  return out;
}

std::string browser_page_policy() { return content_security_policy(PageOrigins{}); }

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open the file");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Only a hard stream error fails; an empty file reads as an empty string.
  if (in.bad()) return fail("cannot read the file");
  return buffer.str();
}

}  // namespace zivo
