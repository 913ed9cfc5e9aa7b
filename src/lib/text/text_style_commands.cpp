// SetFontStyle and SetFontColor: the current text style.
#include <vector>

#include "common/numeric_conversion.h"
#include "lib/core/arguments.h"
#include "lib/text/text_commands.h"
#include "lib/text/text_data.h"
#include "text/text_cursor.h"

namespace tembrovia {

// Takes one to four numbers: the first holds style bits, the rest (up to three) are collected as
// extra values and passed on to text::ApplyFontStyle with the current run style, whose result is
// returned.
int CmdSetFontStyle(VMState* state) {
  CheckArgCount(state, 1, 4);
  const uint32_t bits = TruncToLow32(CheckNumber(state, 1));
  std::vector<double> extra;
  for (int i = 2; i <= GetTop(state); ++i) extra.push_back(CheckNumber(state, i));
  return text::ApplyFontStyle(Text(state).style.run, bits, extra);
}

int CmdSetFontColor(VMState* state) {
  CheckArgCount(state, 1, 1);
  // The colour is stored as the low 32 bits of the single number argument, straight into the
  // current run style.
  Text(state).style.run.color = TruncToLow32(CheckNumber(state, 1));
  return 0;
}

}  // namespace tembrovia
