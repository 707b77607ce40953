/*
 * Builds the text the desktop host serves and injects: page addresses, the host marker script, the
 * first-frame trace script, the page policy and the script that delivers queued bridge messages.
 * It also answers page-scheme requests by turning an address into a file under the page root, and
 * turns media addresses into the reference handed to the media handler. Each function is pure
 * string or file work and can be called on any thread.
 */
#include "host/desktop/desktop_pages.h"

#include "core/common/json.h"
#include "core/shell/shell_config.h"
#include "host/browser/page_files.h"

namespace zivo {
namespace {

// The address without its query and fragment, when it lies under `origin` + "/".
std::optional<std::string_view> path_under(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin) || uri.size() == origin.size() || uri[origin.size()] != '/') return std::nullopt;
  std::string_view path = uri.substr(origin.size());
  path = path.substr(0, path.find_first_of("?#"));
  return path;
}

}  // namespace

std::string desktop_page_url(std::string_view window_url) {
  return std::string(kPageOrigin) + "/" + std::string(window_url);
}

std::string desktop_host_script() {
  const Json marker = {{"transport", "webkit"}, {"mediaBase", std::string(kMediaOrigin) + "/"}};
  return "window.__ZIVO_HOST__ = " + marker.dump() + ";";
}

std::string first_frame_script() {
  // Each post is "<phase> <wall-clock ms>". The observer disconnects at the first child of #app
  // and sends 'drawn' or 'drawn-hidden', then sends 'first-frame' after two nested animation
  // frames.
  return "(function(){const say=(phase)=>window.webkit.messageHandlers." + std::string(kFirstFrameHandlerName) +
         ".postMessage(phase+' '+Math.round(performance.timeOrigin+performance.now()));"
         "const drawn=()=>{const app=document.getElementById('app');return app&&app.firstElementChild;};"
         "const seen=new MutationObserver(()=>{if(!drawn())return;seen.disconnect();"
         "say(document.hidden?'drawn-hidden':'drawn');"
         "requestAnimationFrame(()=>requestAnimationFrame(()=>say('first-frame')));});"
         "seen.observe(document,{childList:true,subtree:true});})();";
}

std::string desktop_page_policy() {
  // The ipc and asset origins are left empty and only the media origin is filled in.
  return content_security_policy(PageOrigins{.ipc = "", .asset = "", .media = std::string(kMediaOrigin)});
}

std::string delivery_script(const std::vector<std::string>& messages) {
  // Each message is JSON text, which is also a valid script expression.
  std::string script = "(function(d){if(typeof d!=='function')return;";
  for (const auto& message : messages) {
    // Each call has its own try, so a throwing handler does not stop later messages. For example,
    // {"a":1} and {"b":2} become try{d({"a":1})}catch(e){}try{d({"b":2})}catch(e){} inside the
    // wrapper.
    script += "try{d(";
    script += message;
    script += ")}catch(e){}";
  }
  script += "})(window.__zivoDeliver);";
  return script;
}

PageAnswer answer_page_request(const std::filesystem::path& canonical_root, std::string_view uri) {
  const auto path = path_under(uri, kPageOrigin);
  if (!path) return PageAnswer{404, {}, {}};
  std::string_view relative = *path;
  // Drops the leading '/' that path_under keeps, so "/" becomes empty and then falls back to
  // index.html.
  relative.remove_prefix(1);
  if (relative.empty()) relative = "index.html";
  const auto segments = page_path_segments(relative);
  // 400 means page_path_segments rejected the path. A missing or unreadable file is a 404 instead.
  if (!segments) return PageAnswer{400, {}, {}};
  const auto file = find_page_file(canonical_root, *segments);
  if (!file) return PageAnswer{404, {}, {}};
  auto bytes = read_whole_file(*file);
  if (!bytes) return PageAnswer{404, {}, {}};
  // The content type is chosen from the last segment, the file's own name.
  return PageAnswer{200, std::string(page_content_type(segments->back())), std::move(bytes.value())};
}

std::optional<std::string> media_request_path(std::string_view uri) {
  const auto path = path_under(uri, kMediaOrigin);
  if (!path) return std::nullopt;
  return std::string(*path);
}

}  // namespace zivo
