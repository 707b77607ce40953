// Built without GTK: no icon theme to read, so windows without icons of their own get none.
#include "platform/linux/app_icons.h"

namespace zivo {

std::optional<std::string> app_icon_for(const AppIdentity&) { return std::nullopt; }
std::optional<std::string> app_icon_for_path(const std::string&) { return std::nullopt; }

}  // namespace zivo
