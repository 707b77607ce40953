/*
 * Turns copied text into history entries, and raw clipboard blocks into text and back.
 * make_clipboard_entry runs the secret test on the trimmed text, then builds the character count
 * and preview from the untrimmed text. ClipboardHistory::add keeps a newest-first deque with no
 * repeated content, capped in size. The UTF-16 and UTF-8 readers share one block cap, stop at the
 * first NUL and replace malformed input with U+FFFD; utf16_with_nul writes text back with its
 * terminator.
 */
#include "core/clipboard/clipboard.h"

#include <algorithm>

#include "core/common/unicode_text.h"

namespace zivo {
namespace {

// The first `n` characters of `text` (byte length).
std::size_t prefix_bytes(std::string_view text, std::size_t n) {
  // Steps one decoded character at a time, so the cut never splits a sequence: for "héllo" and n =
  // 2 it returns 3 (h is one byte, é is two). A shorter text returns its full size.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < text.size(); ++i) pos += decode_utf8_at(text, pos).length;
  return pos;
}

}  // namespace

Json clipboard_entry_to_json(const ClipboardEntry& entry) {
  return Json{{"id", entry.id},
              {"content", entry.content},
              {"preview", entry.preview},
              {"is_secret", entry.is_secret},
              {"char_count", entry.char_count},
              {"timestamp", entry.timestamp}};
}

Json clipboard_entries_to_json(const std::deque<ClipboardEntry>& entries) {
  Json list = Json::array();
  for (const ClipboardEntry& entry : entries) list.push_back(clipboard_entry_to_json(entry));
  return list;
}

bool is_secret_text(std::string_view trimmed) {
  // Markers are matched anywhere in the text, not only at its start, and the first hit ends the
  // search.
  if (trimmed.size() < kSecretMinBytes || trimmed.size() > kSecretMaxBytes) return false;
  return std::any_of(std::begin(kSecretMarkers), std::end(kSecretMarkers),
                     [trimmed](std::string_view marker) { return trimmed.find(marker) != std::string_view::npos; });
}

std::uint64_t count_chars(std::string_view text) {
  std::uint64_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) pos += decode_utf8_at(text, pos).length;
  return count;
}

std::string clipboard_preview(std::string_view text, bool secret) {
  if (secret) {
    // The cut is by character, so a multibyte start stays whole; each bullet adds the three bytes
    // of U+2022.
    std::string preview(text.substr(0, prefix_bytes(text, kSecretPreviewChars)));
    for (std::size_t i = 0; i < kSecretPreviewBullets; ++i) preview += "\u2022";
    return preview;
  }
  // With no newline, find gives npos and substr keeps the whole text; the line is trimmed before
  // the 72-character cut, so leading blanks do not use up the preview.
  const std::string_view line = trim_white_space(text.substr(0, text.find('\n')));
  return std::string(line.substr(0, prefix_bytes(line, kPreviewChars)));
}

std::optional<ClipboardEntry> make_clipboard_entry(std::string text, std::uint64_t unix_seconds,
                                                   std::uint32_t sequence) {
  // `trimmed` views into `text`, so every use of it must come before `text` is moved into the
  // entry below.
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  ClipboardEntry entry;
  entry.is_secret = is_secret_text(trimmed);
  entry.char_count = count_chars(text);
  entry.preview = clipboard_preview(text, entry.is_secret);
  entry.timestamp = unix_seconds;
  // Ids read like "c-100-7" for second 100 and sequence 7; two entries made in the same second
  // differ only by the sequence.
  entry.id = "c-" + std::to_string(unix_seconds) + "-" + std::to_string(sequence);
  entry.content = std::move(text);
  return entry;
}

bool ClipboardHistory::add(ClipboardEntry entry) {
  // Returning early keeps the newest entry's id and timestamp when the same text is copied again.
  if (!entries_.empty() && entries_.front().content == entry.content) return false;
  // Any older entry with the same content is dropped, so the text moves to the front: with history
  // [B, A], adding A gives [A, B] and true.
  std::erase_if(entries_, [&entry](const ClipboardEntry& e) { return e.content == entry.content; });
  entries_.push_front(std::move(entry));
  while (entries_.size() > kClipboardHistoryCap) entries_.pop_back();
  return true;
}

std::optional<std::string> clipboard_text_from_utf16(const char16_t* units, std::size_t byte_size) {
  if (units == nullptr || byte_size < kClipboardMinBlockBytes || byte_size > kClipboardMaxBlockBytes) {
    return std::nullopt;
  }
  // An odd trailing byte is dropped by the halving.
  const std::size_t count = byte_size / 2;
  std::string text;
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = units[i];
    if (unit == 0) break;
    char32_t cp = unit;
    // A high surrogate followed by a low one is joined and both units are consumed: D83D then DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      cp = 0xFFFD;
    }
    append_utf8(text, cp);
  }
  return text;
}

std::optional<std::string> clipboard_text_from_utf8(std::string_view bytes) {
  // This bounds only the raw bytes; the cap on the UTF-16 size is checked after decoding.
  if (bytes.size() > kClipboardMaxBlockBytes) return std::nullopt;
  // Cutting at the first NUL before repairing means bytes after it are never read; repair can grow
  // the text, since each malformed byte becomes three bytes.
  std::string text = valid_utf8(bytes.substr(0, bytes.find('\0')));
  std::size_t units = 1;  // the NUL
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_utf8_at(text, pos);
    units += cp.value >= 0x10000 ? 2 : 1;
    pos += cp.length;
  }
  // Sizes the text as UTF-16: 128,000 characters below U+10000 give 128,001 units with the NUL,
  // which is 256,002 bytes, over the cap, so the text is refused.
  if (units * 2 > kClipboardMaxBlockBytes) return std::nullopt;
  return text;
}

std::u16string utf16_with_nul(std::string_view utf8) {
  std::u16string out;
  // Each UTF-8 byte yields at most one UTF-16 unit (a four-byte sequence gives two), so this
  // reservation covers the whole output.
  out.reserve(utf8.size() + 1);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePoint cp = decode_utf8_at(utf8, pos);
    if (cp.value >= 0x10000) {
      // Splits a supplementary code point: the top 10 bits of v go to the high unit and the low 10
      // bits to the low unit, undoing the join in clipboard_text_from_utf16.
      const char32_t v = cp.value - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp.value);
    }
    pos += cp.length;
  }
  out += u'\0';
  return out;
}

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_utf8_at(text, pos);
    // A real U+FFFD in the input decodes with length 3 and is copied as it is; only a one-byte
    // result with that value marks a malformed byte.
    if (cp.value == 0xFFFD && cp.length == 1) {
      out += "\uFFFD";
    } else {
      out.append(text.substr(pos, cp.length));
    }
    pos += cp.length;
  }
  return out;
}

}  // namespace zivo
