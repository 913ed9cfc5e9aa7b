// Who answers GetAttribute for which kind of object. One table names, for every kind, the
// attributes it answers and the error of a missing object; every library registers an
// answer for the kinds it owns, and the graphics library's GetAttribute asks them.
#pragma once

#include <cstdint>
#include <span>

#include "common/error_codes.h"
#include "vm/api.h"

namespace tembrovia {

// What one kind answers. A kind without an entry answers nothing (ERR_UNKNOWNATTR).
struct AttributeKind {
  int32_t type;
  // The find error for a number that names no object; ERR_NONE for kinds whose ids are no
  // object numbers (layers, event handlers).
  ErrorCode notFound;
  // The attributes answered about one object (#ATTRCOUNT is not among them).
  std::span<const int32_t> attributes;
  // Whether #ATTRCOUNT counts the objects of the kind.
  bool counts;

  bool Answers(int32_t attribute) const;
};

// The entry of a type, null when the kind has no attributes.
const AttributeKind* FindAttributeTable(int32_t type);
// Every entry, in type order.
std::span<const AttributeKind> AttributeTable();

// GetAttribute for the objects of one type, answered by the library that owns them: the id
// is argument 2, the optional extra argument 4; returns the results pushed or an error.
// The dispatcher has already checked that the kind answers the attribute, and answers
// #ATTRCOUNT itself.
using AttributeAnswer = int (*)(VMState* state, int32_t attribute);
void RegisterAttributeKind(VMState* state, int32_t type, AttributeAnswer answer);
// Display attributes that another library keeps (the font attributes of the current font):
// asked when the display itself has no answer, with the display already found.
void RegisterDisplayAttributes(VMState* state, AttributeAnswer answer);

// The registered answers; null when no library answers.
AttributeAnswer FindAttributeKind(VMState* state, int32_t type);
AttributeAnswer DisplayExtraAttributes(VMState* state);

}  // namespace tembrovia
