/*
 * Builds the usage, help and version texts and recognises a lone --help or --version argument. It
 * writes the usage and an error's option to standard error, and maps a run's result to the process
 * exit status according to TEMBROVIA_EXIT_STATUS.
 */
#include "app/options/usage.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/banner.h"
#include "app/options/option_table.h"

namespace tembrovia {

std::string UsageText() {
  return "usage: tembrovia [applet.vxa] [-OPTION [value]]...\n"
         "       tembrovia --help | --version\n";
}

std::string HelpText() {
  return UsageText() +
         "\nPlays a Tembrovia applet (or the applet appended to this program). Options:\n" +
         OptionHelpText() +
         "\nEnvironment: TEMBROVIA_HEADLESS=1 (no window, virtual time), TEMBROVIA_SNAPSHOT,\n"
         "TEMBROVIA_INPUT, TEMBROVIA_AUDIO_CAPTURE, TEMBROVIA_CLOCK_START and\n"
         "TEMBROVIA_EXIT_STATUS=1 (exit status 1 after an error); see README.md.\n";
}

std::string VersionText() {
  return std::string(kPlayerName) + " " + std::to_string(kPlayerVersion) + "." +
         std::to_string(kPlayerRevision) + " " + kPlatformTag + "\n";
}

std::optional<std::string> InformationRequest(std::span<const std::string> arguments) {
  // Only a lone argument counts; "--help -QUIET" gives nullopt and is left to the normal parse.
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help") return HelpText();
  if (arguments[0] == "--version") return VersionText();
  return std::nullopt;
}

void PrintUsageForTerminal() {
  if (isatty(STDERR_FILENO)) std::fputs(UsageText().c_str(), stderr);
}

void ReportOptionProblem(const std::string& option) {
  if (!option.empty()) std::fprintf(stderr, "tembrovia: option %s\n", option.c_str());
}

int ExitStatusFor(ErrorCode result) {
  const char* setting = std::getenv("TEMBROVIA_EXIT_STATUS");
  // Only the exact value "1" turns this on; "yes" or "true" leave the status at 0.
  const bool wanted = setting && std::string_view(setting) == "1";
  // For example, ERR_ARGS with the setting at 1 gives 1, while ERR_USERABORT or ERR_NONE give 0.
  return wanted && result != ERR_NONE && result != ERR_USERABORT ? 1 : 0;
}

}  // namespace tembrovia
