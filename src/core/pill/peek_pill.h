#pragma once
// The peek pill: a small black bar with an accent glow that marks where a sleeping notch or
// taskbar will wake. Its record, its frame on screen and its premultiplied pixels; the windows
// that show it live in the platform layer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zivo {

enum class PillKind { kNotch, kTaskbar };

inline constexpr std::string_view kDefaultPillAccent = "#22C55E";
inline constexpr std::string_view kDefaultPillPosition = "center";

// The process-wide pill record; the platform keeps it behind one mutex.
struct PeekPillState {
  std::string notch_accent{kDefaultPillAccent};
  std::string notch_position{kDefaultPillPosition};
  std::string taskbar_accent{kDefaultPillAccent};
  std::string taskbar_position{kDefaultPillPosition};
  double notch_scale = 1.0;
  double taskbar_scale = 1.0;
  bool notch_shown = false;
  bool taskbar_shown = false;
};

void show_pill(PeekPillState& state, PillKind kind, std::string accent, std::string position,
               double scale);
// False when the pill was already hidden: nothing changed, so no repaint is needed.
bool hide_pill(PeekPillState& state, PillKind kind);

struct PillColor {
  std::uint8_t red = 34;
  std::uint8_t green = 197;
  std::uint8_t blue = 94;
  bool operator==(const PillColor&) const = default;
};

// "#RRGGBB" after trimming white space and leading '#'s; a pair that is not hexadecimal keeps that
// channel of #22C55E, any other length gives #22C55E.
PillColor parse_pill_accent(std::string_view accent);

struct PillFrame {
  std::int32_t x = 0;  // physical px on the primary screen
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  double scale = 1.0;  // clamped to 0.75..3
  bool operator==(const PillFrame&) const = default;
};

// Raw primary-screen sizes, raised to 800 x 600 when smaller than 801 x 601.
std::int32_t pill_screen_width(std::int32_t raw);
std::int32_t pill_screen_height(std::int32_t raw);

// `screen_width` and `screen_height` as pill_screen_width/height return them.
PillFrame notch_pill_frame(std::string_view position, double scale, std::int32_t screen_width);
PillFrame taskbar_pill_frame(std::string_view position, double scale, std::int32_t screen_width,
                             std::int32_t screen_height);

// Top-down rows of frame.width x frame.height pixels, each 0xAARRGGBB with premultiplied colour
// (BGRA in little-endian memory, as layered windows want it).
std::vector<std::uint32_t> render_pill(PillKind kind, const PillFrame& frame, PillColor color);

}  // namespace zivo
