/*
 * Turns a notification sender's identifier into the name it is shown under. First the lowercased
 * identifier is searched for any key of a fixed table, in table order. Failing that, the name is
 * the word before any '!' or '_' and after the last '.' or backslash, made one line, capped and
 * given a capital first letter. notification_app_name looks for Gmail in the title and body before
 * any of this, so a browser's notification that mentions Gmail gets Gmail's name.
 */
#include "core/notifications/app_name.h"

#include "core/common/ascii.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "core/common/unicode_case.h"
#include "core/common/unicode_text.h"
#include "core/notifications/toast_payload.h"

namespace zivo {
namespace {

// Keys are compared with the lowercased identifier, so they must be lowercase. A key matches
// anywhere in it: for example "mail" matches any identifier that contains those letters.
struct KnownApp {
  std::initializer_list<std::string_view> keys;
  std::string_view name;
};

// In order: "chrome" before "gmail" keeps a Chrome notification Chrome's unless its text says Gmail.
const KnownApp kKnownApps[] = {
    {{"discord"}, "Discord"},   {{"chrome"}, "Chrome"},     {{"brave"}, "Brave"},
    {{"firefox", "mozilla"}, "Firefox"},                    {{"msedge", "edge"}, "Edge"},
    {{"gmail"}, "Gmail"},       {{"slack"}, "Slack"},       {{"teams"}, "Teams"},
    {{"whatsapp"}, "WhatsApp"}, {{"telegram"}, "Telegram"}, {{"spotify"}, "Spotify"},
    {{"nvidia"}, "NVIDIA"},     {{"antigravity"}, "Antigravity"},
    {{"outlook", "mail"}, "Mail"},
};


// When `mark` is absent, find gives npos and substr(0, npos) keeps the whole text.
std::string_view before_first(std::string_view text, char mark) { return text.substr(0, text.find(mark)); }

}  // namespace

std::string app_name_from_id(std::string_view primary_id, std::string_view fallback) {
  const std::string_view id = trim_white_space(primary_id);
  // An identifier that is empty or only white space gets the fallback at once.
  if (id.empty()) return std::string(fallback);
  const std::string lowered = ascii_lowered(id);
  for (const auto& app : kKnownApps) {
    for (const auto key : app.keys) {
      if (lowered.find(key) != std::string::npos) return std::string(app.name);
    }
  }
  // Example: "Vendor.Notes_x1!App" becomes "Vendor.Notes_x1", then "Vendor.Notes", then "Notes"
  // after the last '.'. An identifier such as "!App" leaves an empty word and so gets the
  // fallback.
  std::string_view word = before_first(before_first(id, '!'), '_');
  if (const auto last = word.find_last_of(".\\"); last != std::string_view::npos) word = word.substr(last + 1);
  const std::string name = capped_text(one_line_text(word));
  // Upper-casing may lengthen the first letter ("ß" gives "SS"): cap after it.
  return name.empty() ? std::string(fallback) : capped_text(upper_first(name));
}

std::string notification_app_name(std::string_view primary_id, std::string_view title, std::string_view body,
                                  std::string_view fallback) {
  // Title and body are joined by a space, so the end of one and the start of the other cannot form
  // "gmail" together. Lowering ASCII makes the test case-blind.
  const std::string text = ascii_lowered(std::string(title) + " " + std::string(body));
  if (text.find("gmail") != std::string::npos || text.find(kGmailWebHost) != std::string::npos) {
    return std::string(kGmailAppName);
  }
  return app_name_from_id(primary_id, fallback);
}

}  // namespace zivo
