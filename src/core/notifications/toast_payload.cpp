/*
 * Gets displayable text out of XML with pugixml. toast_text_elements walks the whole parsed tree
 * without recursion and collects the text of every <text> element; texts_of makes a title and a
 * body of that list. strip_body_markup keeps only the character data of a markup fragment.
 * one_line_text and capped_text are the last cleanup of every text: one line, then at most
 * kMaxNotificationTextBytes.
 */
#include "core/notifications/toast_payload.h"

#include <pugixml.hpp>

#include "core/common/unicode_text.h"

namespace zivo {
namespace {

// pugixml's parser and tree are iterative, so depth costs memory, never stack; so is this walk.
pugi::xml_node next_in_document(pugi::xml_node node, pugi::xml_node root) {
  // Pre-order: first child, else next sibling, else climb to the nearest ancestor with a sibling.
  // Stopping at `root` keeps the walk inside root's subtree.
  if (node.first_child()) return node.first_child();
  while (node && node != root) {
    if (node.next_sibling()) return node.next_sibling();
    node = node.parent();
  }
  return {};
}

bool is_character_data(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool parse(pugi::xml_document& doc, std::string_view text, unsigned extra_options = 0) {
  // extra_options lets strip_body_markup add parse_ws_pcdata, so white space alone between tags is
  // kept: "<b>a</b> <i>b</i>" keeps its space and gives "a b".
  const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | extra_options;
  return static_cast<bool>(doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8));
}

}  // namespace

std::vector<std::string> toast_text_elements(std::string_view payload) {
  std::vector<std::string> texts;
  pugi::xml_document doc;
  if (payload.empty() || !parse(doc, payload)) return texts;
  for (pugi::xml_node node = doc.first_child(); node; node = next_in_document(node, doc)) {
    if (node.type() != pugi::node_element || std::string_view(node.name()) != "text") continue;
    std::string content;
    // Only direct character-data children count: <text>a<b>x</b>c</text> gives "ac".
    for (const pugi::xml_node child : node.children()) {
      if (is_character_data(child)) content += child.value();
    }
    std::string line = one_line_text(content);
    if (!line.empty()) texts.push_back(std::move(line));
  }
  return texts;
}

NotificationTexts texts_of(const std::vector<std::string>& texts) {
  if (texts.empty()) return {std::string(kUntitledNotification), {}};
  std::string body;
  // Example: {"T", "a", "b"} gives title "T" and body "a · b". Title and body are capped
  // separately.
  for (std::size_t i = 1; i < texts.size(); ++i) {
    if (i > 1) body += kBodySeparator;
    body += texts[i];
  }
  return {capped_text(texts.front()), capped_text(std::move(body))};
}

std::string strip_body_markup(std::string_view body) {
  // The body is a fragment: give it one root so that text around and between tags is kept.
  const std::string wrapped = "<m>" + std::string(body) + "</m>";
  pugi::xml_document doc;
  // A fragment that is not well-formed, such as "a < b", comes back unchanged; callers still make
  // it one line and cap it.
  if (!parse(doc, wrapped, pugi::parse_ws_pcdata)) return std::string(body);
  std::string text;
  const pugi::xml_node root = doc.first_child();
  for (pugi::xml_node node = root; node; node = next_in_document(node, root)) {
    if (is_character_data(node)) text += node.value();
  }
  return text;
}

std::string one_line_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_utf8_at(text, pos);
    // C0 controls (tab and newline among them), DEL and C1 controls each become one space, so the
    // result is a single line.
    if (cp.value < 0x20 || (cp.value >= 0x7F && cp.value <= 0x9F)) {
      out += ' ';
    } else if (cp.value == 0xFFFD && cp.length == 1) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(pos, cp.length));
    }
    pos += cp.length;
  }
  return std::string(trim_white_space(out));
}

std::string capped_text(std::string text) {
  if (text.size() <= kMaxNotificationTextBytes) return text;
  // Room is left for the mark: 4096 - 3 = 4093. Backing over continuation bytes drops a split
  // character whole, so the result never exceeds 4096 bytes.
  std::size_t cut = kMaxNotificationTextBytes - kCutMark.size();
  // Back up to the start of a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  text += kCutMark;
  return text;
}

}  // namespace zivo
