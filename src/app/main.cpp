// Process entry: the arguments become one command line for the driver; --help and
// --version alone are answered here.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/options/command_line.h"
#include "app/options/usage.h"
#include "app/run_player.h"
#include "platform/platform_windows.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (std::optional<std::string> text = tembrovia::InformationRequest(arguments)) {
    std::fputs(text->c_str(), stdout);
    return 0;
  }
  const int status = tembrovia::RunPlayer(tembrovia::JoinArguments(arguments));
  // The windows go and the screen mode comes back before the process ends.
  tembrovia::StopPlatformWindows();
  return status;
}
