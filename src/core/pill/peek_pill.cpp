/*
 * Keeps the shared pill record, works out where each pill sits on the primary screen, and paints
 * it. show_pill and hide_pill only change the record. The frame functions turn a position and a
 * scale into a rectangle, clamping the scale to 0.75..3. render_pill fills that rectangle with an
 * anti-aliased rounded body whose colour comes only from an accent glow bar across its middle, so
 * the body is black elsewhere.
 */
#include "core/pill/peek_pill.h"

#include "core/common/ascii.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zivo {
namespace {

constexpr double kMinScale = 0.75;
constexpr double kMaxScale = 3.0;
constexpr double kGlowBrightness = 0.72;

std::int32_t round_px(double value) { return static_cast<std::int32_t>(std::lround(value)); }

// Callers always pass exactly two characters. "ff" gives 255, and a pair holding any non-hex digit
// gives the fallback.
std::uint8_t hex_pair(std::string_view pair, std::uint8_t fallback) {
  const int high = ascii_hex_value(pair[0]);
  const int low = ascii_hex_value(pair[1]);
  if (high < 0 || low < 0) return fallback;
  return static_cast<std::uint8_t>(high * 16 + low);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Signed distance from a point to a rounded box centred on the origin; negative inside.
double rounded_box_distance(double px, double py, double hx, double hy, double r) {
  // hx and hy are half sizes. The inner rectangle is shrunk by the radius, not below zero, and the
  // radius is then subtracted again.
  const double ax = std::abs(px) - std::max(hx - r, 0.0);
  const double ay = std::abs(py) - std::max(hy - r, 0.0);
  return std::hypot(std::max(ax, 0.0), std::max(ay, 0.0)) + std::min(std::max(ax, ay), 0.0) - r;
}

}  // namespace

void show_pill(PeekPillState& state, PillKind kind, std::string accent, std::string position,
               double scale) {
  if (kind == PillKind::kNotch) {
    state.notch_shown = true;
    state.notch_accent = std::move(accent);
    state.notch_position = std::move(position);
    state.notch_scale = scale;
  } else {
    state.taskbar_shown = true;
    state.taskbar_accent = std::move(accent);
    state.taskbar_position = std::move(position);
    state.taskbar_scale = scale;
  }
}

bool hide_pill(PeekPillState& state, PillKind kind) {
  bool& shown = kind == PillKind::kNotch ? state.notch_shown : state.taskbar_shown;
  if (!shown) return false;
  shown = false;
  return true;
}

// "  ##ff8000 " trims to "ff8000" and gives (255, 128, 0). "#fff" has length 3 and gives the
// default.
PillColor parse_pill_accent(std::string_view accent) {
  while (!accent.empty() && is_space(accent.front())) accent.remove_prefix(1);
  while (!accent.empty() && is_space(accent.back())) accent.remove_suffix(1);
  while (!accent.empty() && accent.front() == '#') accent.remove_prefix(1);
  const PillColor fallback;
  if (accent.size() != 6) return fallback;
  return {hex_pair(accent.substr(0, 2), fallback.red), hex_pair(accent.substr(2, 2), fallback.green),
          hex_pair(accent.substr(4, 2), fallback.blue)};
}

// Any width of 800 or less becomes 800, so 801 is the first raw width kept.
std::int32_t pill_screen_width(std::int32_t raw) { return raw < 801 ? 800 : raw; }
std::int32_t pill_screen_height(std::int32_t raw) { return raw < 601 ? 600 : raw; }

// At scale 1 on a 1920 px screen, "right" gives max(0, 1920 - 780 - 14) + (780 - 96) / 2 = 1468.
// Every other position, "left" included, centres at (1920 - 96) / 2 = 912.
PillFrame notch_pill_frame(std::string_view position, double scale, std::int32_t screen_width) {
  const double h = std::clamp(scale, kMinScale, kMaxScale);
  const std::int32_t width = round_px(96 * h);
  const std::int32_t height = round_px(8 * h);
  std::int32_t x = 0;
  if (position == "right") {
    // Centred under where a right-aligned notch window sits; the margin is the pill's own 14 px.
    const std::int32_t band = round_px(780 * h);
    x = std::max(0, screen_width - band - round_px(14 * h)) + (band - width) / 2;
  } else {
    x = (screen_width - width) / 2;
  }
  return {x, 0, width, height, h};
}

// At scale 1.25 the pill is 185 x 9, so "right" on 1920 x 1080 gives x = 1920 - 185 - 30 = 1705
// and y = 1071.
PillFrame taskbar_pill_frame(std::string_view position, double scale, std::int32_t screen_width,
                             std::int32_t screen_height) {
  const double h = std::clamp(scale, kMinScale, kMaxScale);
  const std::int32_t width = round_px(148 * h);
  const std::int32_t height = round_px(7 * h);
  std::int32_t x = 0;
  if (position == "left") {
    x = round_px(24 * h);
  } else if (position == "right") {
    x = std::max(8, screen_width - width - round_px(24 * h));
  } else {
    x = (screen_width - width) / 2;
  }
  return {x, screen_height - height, width, height, h};
}

std::vector<std::uint32_t> render_pill(PillKind kind, const PillFrame& frame, PillColor color) {
  // A negative frame size gives an empty pixel vector.
  const int w = std::max(frame.width, 0);
  const int hgt = std::max(frame.height, 0);
  const double h = frame.scale;
  const double width = w;
  const double height = hgt;
  // The radius is at least 2 and at most one less than the height.
  const double radius = std::max(2.0, std::min(6 * h, height - 1));
  const double glow_half_length = (kind == PillKind::kNotch ? 20 : 24) * h;
  const double glow_half_thickness = std::max(1.0, 1.25 * h);
  const double body_half_height = (radius + height) / 2;

  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * hgt, 0);
  for (int j = 0; j < hgt; ++j) {
    // The notch body reaches above the window (only its lower corners show); the taskbar body
    // reaches below it (only its upper corners show).
    const double body_y = kind == PillKind::kNotch ? j + 0.5 - height / 2 + radius
                                                   : j + 0.5 - (radius + height) / 2;
    const double glow_y = j + 0.5 - height / 2;
    for (int i = 0; i < w; ++i) {
      const double px = i + 0.5 - width / 2;
      const double body = rounded_box_distance(px, body_y, width / 2, body_half_height, radius);
      // Pixels more than half a pixel outside the body stay 0, which is fully transparent.
      if (body > 0.5) continue;
      const double glow_distance = rounded_box_distance(px, glow_y, glow_half_length,
                                                        glow_half_thickness, glow_half_thickness);
      // Coverage falls from 1 to 0 across the one-pixel edge band, which anti-aliases the body.
      const auto alpha = static_cast<std::uint32_t>(std::clamp(0.5 - body, 0.0, 1.0) * 255);
      const double glow = std::clamp(0.5 - glow_distance, 0.0, 1.0) * kGlowBrightness;
      const auto channel = [&](std::uint8_t c) {
        // Inside both the body and the glow, a red of 255 gives 255 * 0.72 = 183.6, truncated to
        // 183, which is then premultiplied by alpha.
        const auto lit = static_cast<std::uint32_t>(std::clamp(c * glow, 0.0, 255.0));
        return lit * alpha / 255;
      };
      pixels[static_cast<std::size_t>(j) * w + i] =
          alpha << 24 | channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
    }
  }
  return pixels;
}

}  // namespace zivo
