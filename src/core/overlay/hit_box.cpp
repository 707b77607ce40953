/*
 * Reads and writes the page's hit box as JSON. read_hit_box fills a default HitBox through a table
 * of fields, so an absent or null radius keeps its default of 12.
 */
#include "core/overlay/hit_box.h"

#include <string>

namespace zivo {

Result<HitBox> read_hit_box(const Json& value) {
  if (!value.is_object()) return fail("hit box must be an object");
  HitBox box;
  struct Field {
    const char* name;
    double* target;
    bool required;
  };
  // Each field points at its member. Fields are checked in this order, and the first bad one ends
  // the read with an error naming it.
  const Field fields[] = {{"x", &box.x, true},
                          {"y", &box.y, true},
                          {"width", &box.width, true},
                          {"height", &box.height, true},
                          {"radius", &box.radius, false}};
  for (const auto& field : fields) {
    const auto found = value.find(field.name);
    // A required field that is null counts as present and then fails the number check, while a
    // null radius is skipped.
    if (found == value.end() || (!field.required && found->is_null())) {
      if (field.required) return fail(std::string("hit box: missing field `") + field.name + "`");
      continue;
    }
    if (!found->is_number()) return fail(std::string("hit box: field `") + field.name + "` must be a number");
    *field.target = found->get<double>();
  }
  return box;
}

Json hit_box_to_json(const HitBox& box) {
  return Json{{"x", box.x}, {"y", box.y}, {"width", box.width}, {"height", box.height}, {"radius", box.radius}};
}

}  // namespace zivo
