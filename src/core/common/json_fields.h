#pragma once
// Reading records that arrive from web services: a missing optional field, or null, reads as
// absent; a present field of the wrong type, or a missing required one, is an error that names the
// field's path. The first error is kept and every later read answers nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.h"

namespace zivo {

class JsonFields {
 public:
  // `path` names `value` in errors ("" for the top level, "results[0]" ...).
  JsonFields(const Json& value, std::string path);

  std::optional<std::string> text(std::string_view key, bool required = false);
  std::optional<double> number(std::string_view key, bool required = false);
  std::optional<std::int64_t> integer(std::string_view key, bool required = false);
  // The member when it is an object (or an array): read it with JsonFields / element().
  const Json* object(std::string_view key, bool required = false);
  const Json* array(std::string_view key, bool required = false);

  // For the elements of an array read above: "path.key[i]".
  std::string path_of(std::string_view key) const;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Records a failure found by the caller (an element's reader, a value rule).
  void set_error(std::string text);

 private:
  const Json* member(std::string_view key, bool required);
  void wrong_type(std::string_view key, std::string_view expected);

  const Json& value_;
  std::string path_;
  std::string error_;
};

// Element checks for arrays read with JsonFields: the same texts as the field reads.
std::optional<std::string> text_element(const Json& value, const std::string& path, std::string& error);
std::optional<double> number_element(const Json& value, const std::string& path, std::string& error);
std::optional<std::int64_t> integer_element(const Json& value, const std::string& path, std::string& error);

}  // namespace zivo
