// The per-kind GetAttribute answers, kept per run with the libraries' data.
#include "lib/core/attribute_kinds.h"

#include <map>

#include "lib/core/runtime.h"

namespace tembrovia {
namespace {

struct AttributeKinds : LibraryData {
  std::map<int32_t, AttributeAnswer> byType;
  AttributeAnswer displayExtra = nullptr;
};

AttributeKinds& Kinds(VMState* state) { return Runtime(state).Data<AttributeKinds>(); }

}  // namespace

void RegisterAttributeKind(VMState* state, int32_t type, AttributeAnswer answer) {
  Kinds(state).byType[type] = answer;
}

void RegisterDisplayAttributes(VMState* state, AttributeAnswer answer) {
  Kinds(state).displayExtra = answer;
}

AttributeAnswer FindAttributeKind(VMState* state, int32_t type) {
  const auto& byType = Kinds(state).byType;
  const auto found = byType.find(type);
  return found == byType.end() ? nullptr : found->second;
}

AttributeAnswer DisplayExtraAttributes(VMState* state) { return Kinds(state).displayExtra; }

}  // namespace tembrovia
