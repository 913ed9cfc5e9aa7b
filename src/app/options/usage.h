// What the player says about its own use: the usage line, --help and --version, the option
// an error is about, and the exit status a shell sees.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "common/error_codes.h"

namespace tembrovia {

// "usage: tembrovia [applet] [-OPTION [value]]..." and the line about --help.
std::string UsageText();

// The usage, the option list and the environment variables.
std::string HelpText();

// "TembroviaPlayer 5.2 [Linux]".
std::string VersionText();

// --help or --version as the only argument: the text to print on standard output. These
// two names clash with no option of the table (options have one dash).
std::optional<std::string> InformationRequest(std::span<const std::string> arguments);

// Started with no applet: the usage goes to standard error when that is a terminal, so a
// person learns how to start it while scripts and tests see the system's silent end.
void PrintUsageForTerminal();

// Names the option an error is about on standard error ("tembrovia: option -SCALEWIDTH
// 50q"); the report that follows stays the system's.
void ReportOptionProblem(const std::string& option);

// 0, as the system ends; 1 for a run that ended on an error when TEMBROVIA_EXIT_STATUS=1, so
// that shell scripts and CI can tell. ERR_USERABORT (nothing to run) is no error here.
int ExitStatusFor(ErrorCode result);

}  // namespace tembrovia
