/*
 * Compiles an index key text into a small tree of nodes and evaluates that tree against raw record
 * bytes. A recursive-descent Parser reads names, parentheses and integers, looks up bare names in
 * the table's field list, and records each field it resolves in used_fields_ for UsesField.
 * Compile reports failure in one of two ways: the name of the last missing field, or a syntax flag
 * that is raised only when no field was missing.
 */
#include "platform/key_expression.h"

#include <algorithm>

#include "platform/text.h"

namespace platform {

// One parse-tree node. Field nodes keep the field's byte span, and the other kinds wrap a single
// child. When the expression omits SUBSTR's count, count stays -1.
struct KeyExpression::Node {
  enum Kind { kField, kUpper, kSubstr } kind = kField;
  int offset = 0;  // kField: the field's bytes in the record
  int width = 0;
  long start = 1;  // kSubstr
  long count = -1;
  std::unique_ptr<Node> child;
};

namespace {

class Parser {
 public:
  Parser(std::string_view text, const std::vector<DbfField>& fields) : text_(text), fields_(fields) {}

  std::unique_ptr<KeyExpression::Node> Parse(std::vector<int>* used, std::string* missing,
                                             bool* syntax) {
    used_ = used;
    auto node = Expression();
    Blanks();
    if (!node || pos_ != text_.size()) {
      // A failure that recorded a missing field is reported as that field, not as a syntax error.
      if (missing_.empty()) *syntax = true;
      *missing = missing_;
      return nullptr;
    }
    return node;
  }

 private:
  void Blanks() {
    while (pos_ < text_.size() && IsAsciiSpace(text_[pos_])) ++pos_;
  }
  bool Take(char c) {
    Blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::string Name() {
    Blanks();
    size_t start = pos_;
    while (pos_ < text_.size() &&
           (IsAsciiAlnum(text_[pos_]) || text_[pos_] == '_')) {
      ++pos_;
    }
    // Upper-cases the name so that both field and function lookups ignore case.
    return Upper(text_.substr(start, pos_ - start));
  }
  bool Integer(long* value) {
    Blanks();
    // Blanks may appear between the minus sign and the digits.
    bool negative = Take('-');
    Blanks();
    size_t start = pos_;
    long v = 0;
    // Reading stops once the value reaches 1000000. Any digits left unread then make the following
    // ',' or ')' check fail, so a long number gives a syntax error.
    while (pos_ < text_.size() && IsAsciiDigit(text_[pos_]) && v < 1000000) {
      v = v * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    if (pos_ == start) return false;
    *value = negative ? -v : v;
    return true;
  }

  std::unique_ptr<KeyExpression::Node> Expression() {
    std::string name = Name();
    if (name.empty()) return nullptr;
    auto node = std::make_unique<KeyExpression::Node>();
    // A name without '(' must be a field, and the first field whose upper-cased name matches is
    // used. Because used_ grows once per mention, a field named twice appears twice in it.
    if (!Take('(')) {
      for (size_t i = 0; i < fields_.size(); ++i) {
        if (Upper(fields_[i].name) == name) {
          node->kind = KeyExpression::Node::kField;
          node->offset = fields_[i].offset;
          node->width = fields_[i].width;
          used_->push_back(static_cast<int>(i));
          return node;
        }
      }
      missing_ = name;
      return nullptr;
    }
    if (name == "UPPER") {
      node->kind = KeyExpression::Node::kUpper;
      node->child = Expression();
      if (!node->child || !Take(')')) return nullptr;
      return node;
    }
    if (name == "SUBSTR") {
      node->kind = KeyExpression::Node::kSubstr;
      node->child = Expression();
      if (!node->child || !Take(',') || !Integer(&node->start)) return nullptr;
      if (Take(',') && !Integer(&node->count)) return nullptr;
      if (!Take(')')) return nullptr;
      return node;
    }
    // An unknown function leaves missing_ empty, so Parse reports it as a syntax error.
    return nullptr;
  }

  std::string_view text_;
  const std::vector<DbfField>& fields_;
  size_t pos_ = 0;
  std::vector<int>* used_ = nullptr;
  std::string missing_;
};

std::string Evaluate(const KeyExpression::Node& node, const char* record) {
  switch (node.kind) {
    case KeyExpression::Node::kField:
      // With no record, the key is built from blanks of the field's width, which still pass
      // through upper and substr.
      if (record == nullptr) return std::string(static_cast<size_t>(node.width), ' ');
      return std::string(record + node.offset, static_cast<size_t>(node.width));
    case KeyExpression::Node::kUpper:
      return Upper(Evaluate(*node.child, record));
    case KeyExpression::Node::kSubstr:
      return Substr(Evaluate(*node.child, record), node.start, node.count);
  }
  return "";
}

}  // namespace

KeyExpression::~KeyExpression() = default;

std::unique_ptr<KeyExpression> KeyExpression::Compile(std::string_view text,
                                                      const std::vector<DbfField>& fields,
                                                      std::string* missing_field, bool* syntax_error) {
  missing_field->clear();
  *syntax_error = false;
  // The constructor is private, so the object is created here and returned only when parsing
  // succeeds.
  std::unique_ptr<KeyExpression> key(new KeyExpression());
  Parser parser(text, fields);
  key->root_ = parser.Parse(&key->used_fields_, missing_field, syntax_error);
  if (!key->root_) return nullptr;
  return key;
}

std::string KeyExpression::Evaluate(const char* record) const { return platform::Evaluate(*root_, record); }

bool KeyExpression::UsesField(int field) const {
  return std::find(used_fields_.begin(), used_fields_.end(), field) != used_fields_.end();
}

}  // namespace platform
