// GetCommandLine, GetProgramInfo, GetFileArgument and End. The command line is what the
// driver put into the runtime's ProgramSettings; a state the driver did not start has no
// arguments and no paths.
#include "lib/core/arguments.h"
#include "lib/core/runtime.h"
#include "lib/system/system_commands.h"

namespace tembrovia {
namespace {

// GetProgramInfo pushes one of these numbers as its first result. An appended applet takes
// precedence over the isApplet flag.
enum ProgramType : int { kProgramScript = 0, kProgramApplet = 1, kProgramProgram = 2 };

const ProgramSettings& CommandLine(VMState* state) { return Runtime(state).program_settings(); }

}  // namespace

// Returns three values: a table of {arg, param} tables at keys 0 to count-1, the count, and 0.
int CmdGetCommandLine(VMState* state) {
  CheckArgCount(state, 0, 0);
  const ProgramSettings& config = CommandLine(state);
  const size_t count = config.userArguments.size();
  NewTable(state);
  for (size_t i = 0; i < count; ++i) {
    const ScriptArgument& argument = config.userArguments[i];
    NewTable(state);
    PushStringView(state, argument.name);
    SetField(state, -2, "arg");
    // An argument without a value gets an empty param, so param is never nil.
    PushStringView(state, argument.hasValue ? argument.value : std::string());
    SetField(state, -2, "param");
    // RawSetI pops the item table and stores it in the outer table, which sits at -2 while the
    // item is on top.
    RawSetI(state, -2, static_cast<int>(i));
  }
  PushNumber(state, static_cast<double>(count));
  PushNumber(state, 0);
  return 3;
}

int CmdGetProgramInfo(VMState* state) {
  CheckArgCount(state, 0, 0);
  const ProgramSettings& line = CommandLine(state);
  // An appended applet gives only two results, the type and the executable path. Otherwise the
  // applet path comes before the executable path.
  if (line.appendedAppletOffset) {
    PushNumber(state, kProgramProgram);
    PushStringView(state, line.executablePath);
    return 2;
  }
  PushNumber(state, line.isApplet ? kProgramApplet : kProgramScript);
  PushStringView(state, line.appletPath);
  PushStringView(state, line.executablePath);
  return 3;
}

int CmdGetFileArgument(VMState* state) {
  CheckArgCount(state, 0, 0);
  const ProgramSettings& config = CommandLine(state);
  // A missing file argument gives an empty string, not nil.
  PushStringView(state, config.fileArgument.value_or(std::string()));
  return 1;
}

int CmdEnd(VMState* state) {
  CheckArgCount(state, 0, 0);
  // Ends nothing by itself: it only sets the state's stop flag and returns no results.
  SetStopFlag(state);
  return 0;
}

}  // namespace tembrovia
