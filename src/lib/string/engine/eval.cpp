/*
 * Evaluates a numeric expression string in one pass. Advance cuts the text into number and symbol
 * tokens one at a time, and SubExpression parses them by precedence climbing over a table of left
 * and right priorities. Apply computes each operator as soon as both operands are known. The
 * Evaluator holds the shared state: the text, the read position, the current token and the nesting
 * depth. Each parse step expects Advance to have already loaded the token it looks at.
 */
#include "lib/string/engine/eval.h"

#include <cmath>
#include <cstdint>

#include "common/latin1_case.h"
#include "common/number_literal.h"
#include "common/numeric_conversion.h"
#include "lib/math/engine/math_ops.h"

namespace tembrovia {
namespace {

enum class Op {
  kPower, kMultiply, kDivide, kIntDivide, kRemainder, kAdd, kSubtract, kShiftLeft, kShiftRight,
  kBitAnd, kBitXor, kBitOr, kConcat, kEqual, kNotEqual, kLess, kLessEqual, kGreater,
  kGreaterEqual, kAnd, kOr,
};

struct BinaryOperator {
  std::string_view text;
  int left;
  int right;
  Op op;
};

// Higher numbers bind tighter. Equal left and right priorities make an operator left-associative,
// so 1-2-3 is -4. A lower right priority makes it right-associative, so 2^3^2 is 2^9 = 512.
constexpr BinaryOperator kBinaryOperators[] = {
    {"^", 14, 13, Op::kPower},       {"*", 11, 11, Op::kMultiply},    {"/", 11, 11, Op::kDivide},
    {"\\", 11, 11, Op::kIntDivide},  {"%", 11, 11, Op::kRemainder},   {"+", 10, 10, Op::kAdd},
    {"-", 10, 10, Op::kSubtract},    {"<<", 9, 9, Op::kShiftLeft},    {">>", 9, 9, Op::kShiftRight},
    {"&", 8, 8, Op::kBitAnd},        {"~", 7, 7, Op::kBitXor},        {"|", 6, 6, Op::kBitOr},
    {"..", 5, 4, Op::kConcat},       {"=", 3, 3, Op::kEqual},         {"<>", 3, 3, Op::kNotEqual},
    {"<", 3, 3, Op::kLess},          {"<=", 3, 3, Op::kLessEqual},    {">", 3, 3, Op::kGreater},
    {">=", 3, 3, Op::kGreaterEqual}, {"and", 2, 2, Op::kAnd},         {"or", 1, 1, Op::kOr},
};

// Tried in this order before variables and single characters.
constexpr std::string_view kWords[] = {"<<", ">>", "..", "<>", "<=", ">=", "and", "or", "not"};

// Only "^" binds tighter than a unary operator. So -2^2 is -(2^2) = -4, while in -2*3 the 2 is
// negated before the multiply.
constexpr int kUnaryPriority = 12;

// Characters that continue a name: an operator word or a variable is not taken when one of
// these follows it, so "not_x" is a name and not "not" followed by "_x".
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '!' || c == '$';
}

struct Token {
  enum Kind { kNumber, kSymbol, kEnd } kind = kEnd;
  double number = 0;
  std::string_view symbol;  // an operator word, or one character
};

// pos_, token_ and depth_ are never reset, so each Evaluator evaluates one expression.
class Evaluator {
 public:
  // The copy gives the literal reader the terminated string it wants; a zero byte ends the
  // expression.
  Evaluator(std::string_view expression, std::span<const EvalVariable> variables)
      : terminated_(expression.substr(0, expression.find('\0'))), text_(terminated_), variables_(variables) {}

  ErrorCode Run(double& result) {
    if (ErrorCode error = Advance()) return error;
    if (ErrorCode error = SubExpression(-1, result)) return error;
    // Tokens left over after a complete expression fail: "1 2" or "1)" gives ERR_SYNTAXERROR.
    return token_.kind == Token::kEnd ? ERR_NONE : ERR_SYNTAXERROR;
  }

 private:
  // Compares the text at pos with a word or name, without regard to case, and checks that no
  // name character follows.
  bool WordAt(size_t pos, std::string_view word) const {
    if (text_.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (Latin1ToUpper(text_[pos + i]) != Latin1ToUpper(word[i])) return false;
    }
    return pos + word.size() == text_.size() || !IsNameCharacter(text_[pos + word.size()]);
  }

  ErrorCode Advance() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    token_ = Token{};
    if (pos_ >= text_.size()) return ERR_NONE;
    char c = text_[pos_];
    if ((c >= '0' && c <= '9') || c == '$') {
      // The literal reader is given the zero-terminated copy, so it stops at the expression's end.
      // count is the number of characters it consumed.
      NumberLiteral literal = ParseNumberLiteral(terminated_.c_str() + pos_);
      if (literal.error) return literal.error;
      if (literal.count <= 0) return ERR_VALUEEXPECTED;
      token_ = {Token::kNumber, literal.value, {}};
      pos_ += static_cast<size_t>(literal.count);
      return ERR_NONE;
    }
    for (std::string_view word : kWords) {
      if (WordAt(pos_, word)) {
        token_ = {Token::kSymbol, 0, word};
        pos_ += word.size();
        return ERR_NONE;
      }
    }
    // The first variable whose whole name matches wins. WordAt's boundary check means "x" does not
    // match at the start of "xy".
    for (const EvalVariable& variable : variables_) {
      if (!variable.name.empty() && WordAt(pos_, variable.name)) {
        token_ = {Token::kNumber, variable.value, {}};
        pos_ += variable.name.size();
        return ERR_NONE;
      }
    }
    // Everything else is one character, such as "(", "+" or "=". "<=" never arrives here as "<",
    // because kWords is tried first.
    token_ = {Token::kSymbol, 0, text_.substr(pos_++, 1)};
    return ERR_NONE;
  }

  bool IsSymbol(std::string_view symbol) const { return token_.kind == Token::kSymbol && token_.symbol == symbol; }

  const BinaryOperator* CurrentBinaryOperator() const {
    if (token_.kind != Token::kSymbol) return nullptr;
    for (const BinaryOperator& candidate : kBinaryOperators) {
      if (candidate.text == token_.symbol) return &candidate;
    }
    return nullptr;
  }

  ErrorCode Primary(double& value) {
    if (token_.kind == Token::kNumber) {
      value = token_.number;
      return Advance();
    }
    // "-" is read as unary here only because a value is expected. After a value,
    // CurrentBinaryOperator takes it as subtraction instead.
    if (IsSymbol("-") || IsSymbol("~") || IsSymbol("not")) {
      std::string_view unary = token_.symbol;
      if (ErrorCode error = Advance()) return error;
      if (ErrorCode error = SubExpression(kUnaryPriority, value)) return error;
      if (unary == "-") {
        value = -value;
      } else if (unary == "~") {
        // The complement of the low 32 bits; for example, ~0 gives 4294967295.
        value = ~TruncToLow32(value);
      } else {
        value = value == 0 ? 1 : 0;
      }
      return ERR_NONE;
    }
    if (IsSymbol("(")) {
      if (ErrorCode error = Advance()) return error;
      // Parentheses restart at limit -1, so every operator is allowed inside them. "(1+2" ends
      // with ERR_UNMPARENTHESES.
      if (ErrorCode error = SubExpression(-1, value)) return error;
      if (!IsSymbol(")")) return ERR_UNMPARENTHESES;
      return Advance();
    }
    return ERR_VALUEEXPECTED;
  }

  // Reads one operand, then folds in each following operator whose left priority exceeds limit.
  // The right operand of each such operator is parsed with that operator's right priority as the
  // new limit.
  ErrorCode SubExpression(int limit, double& value) {
    // Parentheses, unary operators and right operands all recurse through here, so depth_ bounds
    // the whole recursion.
    if (++depth_ > kMaxEvalDepth) return ERR_STACK;
    if (ErrorCode error = Primary(value)) return error;
    for (const BinaryOperator* op; (op = CurrentBinaryOperator()) && op->left > limit;) {
      if (ErrorCode error = Advance()) return error;
      double right = 0;
      if (ErrorCode error = SubExpression(op->right, right)) return error;
      if (ErrorCode error = Apply(op->op, value, right)) return error;
    }
    --depth_;
    return ERR_NONE;
  }

  // Both operands are already evaluated before Apply runs, so "and" and "or" do not short-circuit:
  // "0 and 1/0" still gives ERR_ZERODIVISION.
  static ErrorCode Apply(Op op, double& left, double right) {
    switch (op) {
      case Op::kPower: left = std::pow(left, right); break;
      case Op::kMultiply: left *= right; break;
      case Op::kDivide:
        if (right == 0) return ERR_ZERODIVISION;
        left /= right;
        break;
      case Op::kIntDivide:
      case Op::kRemainder: {
        // In 64 bits, so the most negative integer divided by -1 is an ordinary quotient.
        int64_t dividend = TruncToInt32(left);
        int64_t divisor = TruncToInt32(right);
        if (divisor == 0) return ERR_ZERODIVISION;
        // The quotient truncates toward zero and the remainder takes the dividend's sign: -7\2 is
        // -3 and -7%2 is -1.
        left = static_cast<double>(op == Op::kIntDivide ? dividend / divisor : dividend % divisor);
        break;
      }
      case Op::kAdd: left += right; break;
      case Op::kSubtract: left -= right; break;
      case Op::kShiftLeft: left = math::ShiftLeft32(TruncToLow32(left), TruncToLow32(right)); break;
      case Op::kShiftRight: left = math::ShiftRight32(TruncToLow32(left), TruncToLow32(right)); break;
      case Op::kBitAnd: left = TruncToLow32(left) & TruncToLow32(right); break;
      case Op::kBitXor: left = TruncToLow32(left) ^ TruncToLow32(right); break;
      case Op::kBitOr: left = TruncToLow32(left) | TruncToLow32(right); break;
      // ".." is parsed with its priorities but has no numeric meaning, so any expression using it
      // fails.
      case Op::kConcat: return ERR_WRONGOPCST;
      // Each comparison gives 1 or 0.
      case Op::kEqual: left = left == right; break;
      case Op::kNotEqual: left = left != right; break;
      case Op::kLess: left = left < right; break;
      case Op::kLessEqual: left = left <= right; break;
      case Op::kGreater: left = left > right; break;
      case Op::kGreaterEqual: left = left >= right; break;
      // "and" gives its right operand when both are non-zero, so 3 and 4 is 4. "or" gives its
      // first non-zero operand, so 0 or 5 is 5.
      case Op::kAnd: left = (left != 0 && right != 0) ? right : 0; break;
      case Op::kOr: left = left != 0 ? left : right; break;
    }
    return ERR_NONE;
  }

  // terminated_ is declared before text_, so it is built first, and text_ views the copy for as
  // long as the Evaluator lives.
  std::string terminated_;
  std::string_view text_;
  std::span<const EvalVariable> variables_;
  size_t pos_ = 0;
  Token token_;
  int depth_ = 0;
};

}  // namespace

ErrorCode ValidateEvalVariableName(std::string_view name) {
  // For example, "_x1" and "a$" pass, while "1x" and "a.b" fail.
  if (name.empty() || name.size() > 64) return ERR_WRONGUSAGE;
  char first = name[0];
  if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_')) return ERR_WRONGUSAGE;
  for (char c : name) {
    if (!IsNameCharacter(c)) return ERR_WRONGUSAGE;
  }
  return ERR_NONE;
}

ErrorCode Eval(std::string_view expression, std::span<const EvalVariable> variables, double& result) {
  double value = 0;
  ErrorCode error = Evaluator(expression, variables).Run(value);
  // On failure, result is left untouched.
  if (error == ERR_NONE) result = value;
  return error;
}

}  // namespace tembrovia
