#pragma once
// Clipboard history: what a copied text becomes (secret test, preview, character count, entry),
// the newest-first store of 25 distinct texts, the watcher's change test over the clipboard's
// sequence number, and how a raw clipboard block turns into text.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"

namespace zivo {

inline constexpr std::size_t kClipboardHistoryCap = 25;
// The watcher polls; a change waits at most this long to be seen.
inline constexpr int kClipboardPollMs = 450;
// A clipboard block (UTF-16 with its NUL) outside 2..256,000 bytes is not read at all: the cap
// keeps a huge copy from being decoded, scanned and sent to every page.
inline constexpr std::size_t kClipboardMinBlockBytes = 2;
inline constexpr std::size_t kClipboardMaxBlockBytes = 256000;
// Only texts of 16..4096 UTF-8 bytes can be secrets: a token is short, a document is not one.
inline constexpr std::size_t kSecretMinBytes = 16;
inline constexpr std::size_t kSecretMaxBytes = 4096;
inline constexpr std::size_t kSecretPreviewChars = 6;
inline constexpr std::size_t kSecretPreviewBullets = 16;
inline constexpr std::size_t kPreviewChars = 72;

// The vendors' published token prefixes and the JWT and PEM openings, in the order tested.
inline constexpr std::string_view kSecretMarkers[] = {
    "sk-",          // OpenAI-style platform API key
    "sk_live_",     // Stripe live secret key
    "sk_test_",     // Stripe test secret key
    "ghp_",         // GitHub personal access token (classic)
    "gho_",         // GitHub OAuth access token
    "github_pat_",  // GitHub fine-grained personal access token
    "AIza",         // Google API key
    "AKIA",         // AWS access key id
    "xoxb-",        // Slack bot token
    "xoxp-",        // Slack user token
    "Bearer eyJ",   // HTTP bearer value carrying a JWT ('{' in base64url)
    "eyJhbGci",     // base64url of a JWT header opening with '{"alg'
    "-----BEGIN ",  // PEM armour line
};

// Failure texts of the clipboard commands that are Zivo's own (the others are the system's).
inline constexpr std::string_view kGlobalLockFailed = "GlobalLock failed";
inline constexpr std::string_view kClipboardUnavailable = "Clipboard is not available on this system";
inline constexpr std::string_view kClipboardTimedOut = "Clipboard did not answer in time";

struct ClipboardEntry {
  std::string id;
  std::string content;
  std::string preview;
  bool is_secret = false;
  std::uint64_t char_count = 0;
  std::uint64_t timestamp = 0;
  bool operator==(const ClipboardEntry&) const = default;
};

Json clipboard_entry_to_json(const ClipboardEntry& entry);
Json clipboard_entries_to_json(const std::deque<ClipboardEntry>& entries);

// Secret when 16..4096 bytes long and containing any marker (case-sensitive substring).
bool is_secret_text(std::string_view trimmed);
// Unicode scalar values; a malformed byte counts as one.
std::uint64_t count_chars(std::string_view text);
// A secret: its first 6 characters and 16 bullets. Otherwise the first line, trimmed, cut to 72
// characters.
std::string clipboard_preview(std::string_view text, bool secret);

// The entry for a copied text, or nothing when the text is blank. `text` must be valid UTF-8.
std::optional<ClipboardEntry> make_clipboard_entry(std::string text, std::uint64_t unix_seconds,
                                                   std::uint32_t sequence);

// Newest first, at most 25, no two equal contents.
class ClipboardHistory {
 public:
  // False (and nothing changes) when `entry` has the same content as the newest entry.
  bool add(ClipboardEntry entry);
  void clear() { entries_.clear(); }
  const std::deque<ClipboardEntry>& entries() const { return entries_; }

 private:
  std::deque<ClipboardEntry> entries_;
};

// The watcher's change test: the number read at start is the baseline (what is on the clipboard
// then is not captured), and each new number is looked at once, whether or not its read succeeds.
class ClipboardChangeGate {
 public:
  explicit ClipboardChangeGate(std::uint32_t initial) : last_(initial) {}
  bool changed(std::uint32_t sequence) {
    if (sequence == last_) return false;
    last_ = sequence;
    return true;
  }

 private:
  std::uint32_t last_;
};

// A CF_UNICODETEXT block of `byte_size` bytes as text: nothing outside 2..256,000 bytes; the units
// up to the first NUL; an unpaired surrogate becomes U+FFFD.
std::optional<std::string> clipboard_text_from_utf16(const char16_t* units, std::size_t byte_size);
// The same rule for a UTF-8 clipboard (X11): nothing when the text would not fit the block cap
// once in UTF-16; text up to the first NUL; malformed bytes become U+FFFD.
std::optional<std::string> clipboard_text_from_utf8(std::string_view bytes);

// UTF-8 (malformed bytes as U+FFFD) to UTF-16 with a terminating NUL.
std::u16string utf16_with_nul(std::string_view utf8);
// `text` with every malformed byte replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

}  // namespace zivo
