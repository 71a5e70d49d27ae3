// Index key texts: a field name, `upper(...)` and `substr(..., start[,
// count])` nested in any way, for instance "substr(so,1,100)" or
// "upper(substr(title,1,100))". Names of fields and functions are found
// without regard to case; every value is the field's bytes as stored.
#ifndef TARNWICK_PLATFORM_KEY_EXPRESSION_H_
#define TARNWICK_PLATFORM_KEY_EXPRESSION_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf_table.h"

namespace platform {

class KeyExpression {
 public:
  struct Node;

  // Compiles `text` against the table's fields. On failure returns nullptr
  // and sets `missing_field` (a name that is no field of the table) or
  // `syntax_error` (a text it does not understand).
  static std::unique_ptr<KeyExpression> Compile(std::string_view text,
                                                const std::vector<DbfField>& fields,
                                                std::string* missing_field, bool* syntax_error);
  ~KeyExpression();

  // The key of `record` (delete flag first); nullptr gives the key of the
  // blank record at the end of the table.
  std::string Evaluate(const char* record) const;
  // True when the key reads field number `field`.
  bool UsesField(int field) const;

 private:
  KeyExpression() = default;
  std::unique_ptr<Node> root_;
  std::vector<int> used_fields_;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_KEY_EXPRESSION_H_
