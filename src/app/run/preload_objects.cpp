/*
 * Runs the applet's preload. It plans the object and display creation calls from the applet
 * records and the host display size, then checks plugin requirements. Each planned command is
 * called by its global function name in the script state, with its arguments pushed by
 * PushPlainValue. Every call runs protected; the first failure stops the preload and is reported
 * with that call's command name and source line. Display calls run only when a CreateDisplay
 * global exists, and the screen is then started from the display settings.
 */
#include "app/run/preload_objects.h"

#include <string>

#include "app/preload/screen_settings.h"
#include "app/run/protected_step.h"
#include "common/error_state.h"
#include "common/format_error.h"
#include "common/latin1_case.h"
#include "common/messages.h"
#include "lib/core/engine_attributes.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

constexpr const char* kCreateDisplay = "CreateDisplay";

// A missing attribute counts as 0.
int32_t AttributeOrZero(VMState* state, int id) {
  std::optional<intptr_t> value = GetEngineAttribute(state, id);
  return value ? static_cast<int32_t>(*value) : 0;
}

bool GlobalExists(VMState* state, std::string_view command) {
  // Globals are looked up under the Latin-1 lower-case name, so "CreateDisplay" is looked for as
  // "createdisplay".
  PushStringView(state, Latin1Lower(command));
  GetTable(state, kGlobalsIndex);
  const bool exists = !IsNil(state, -1);
  // Popping the looked-up value leaves the stack as it was found.
  Pop(state, 1);
  return exists;
}

// Runs the calls in order, each protected and with its own error context.
PreloadOutcome RunCalls(VMState* state, const std::vector<PreloadCall>& calls) {
  for (const PreloadCall& call : calls) {
    ErrorCode error = RunProtected(state, [&call](VMState* s) { return CallPlannedCommand(s, call); });
    // The context is reset after every call, failed or not, so a later call does not carry this
    // one's context.
    ResetErrorContext(state);
    if (error) {
      PreloadOutcome outcome{error, {}};
      outcome.location.name = call.command;
      outcome.location.line = call.sourceLine;
      return outcome;
    }
  }
  return {};
}

}  // namespace

void PushPlainValue(VMState* state, const PlainValue& value) {
  switch (value.kind) {
    case PlainValue::Kind::kNil:
      PushNil(state);
      break;
    case PlainValue::Kind::kNumber:
      PushNumber(state, value.number);
      break;
    case PlainValue::Kind::kString:
      PushStringView(state, value.text);
      break;
    case PlainValue::Kind::kTable:
      NewTable(state);
      for (size_t i = 0; i < value.keys.size(); ++i) {
        // Each pair needs three slots: the table, the key and the value. Nested tables recurse and
        // check again.
        if (!CheckStack(state, 3)) RaiseError(state, ERR_STACK);
        PushPlainValue(state, value.keys[i]);
        PushPlainValue(state, value.values[i]);
        // After both pushes the table sits at -3, under its key and value.
        RawSet(state, -3);
      }
      break;
  }
}

ErrorCode CallPlannedCommand(VMState* state, const PreloadCall& call) {
  // The check covers the arguments plus the function itself.
  if (!CheckStack(state, static_cast<int>(call.arguments.size()) + 1)) return ERR_STACK;
  PushStringView(state, Latin1Lower(call.command));
  GetTable(state, kGlobalsIndex);
  // An unknown command gives ERR_FUNCDECLA, with error text such as "CreateBrush()".
  if (IsNil(state, -1)) {
    Pop(state, 1);
    SetErrorText(call.command + "()");
    return ERR_FUNCDECLA;
  }
  for (const PlainValue& argument : call.arguments) PushPlainValue(state, argument);
  return Call(state, static_cast<int>(call.arguments.size()), 0);
}

PreloadOutcome PreloadObjects(VMState* state, const AppletRecords& records,
                              const DisplayConfig& display, bool isApplet,
                              std::string_view appletName, StartupOutput& output) {
  if (isApplet) output.Begin(FillMessage(MessageText(kMsgLoadingApplet), appletName));

  // The host display's width and height, or 0 when an attribute is unset, go into the plan.
  PreloadPlan plan = PlanPreload(records, display, AttributeOrZero(state, kAttrHostDisplayWidth),
                                 AttributeOrZero(state, kAttrHostDisplayHeight));
  // No plugin is loaded by this build, so every requirement fails.
  AppletStatus plugins = CheckPluginRequirements(
      plan.plugins, [](std::string_view) { return std::optional<std::pair<int32_t, int32_t>>(); });
  // A failing status carries both the error code and the text reported for it.
  if (plugins) {
    SetErrorText(plugins.text);
    return {plugins.code, {}};
  }

  // From here on errors are reported with file and line (the object's declaration).
  SetEngineAttribute(state, kAttrScriptLoaded, 1);
  PreloadOutcome outcome = RunCalls(state, plan.objects);
  // Without a CreateDisplay global the display calls are skipped and no screen is started.
  if (!outcome.error && GlobalExists(state, kCreateDisplay)) {
    outcome = RunCalls(state, plan.displays);
    // The displays exist now: the screen mode, then their windows.
    if (!outcome.error) outcome.error = StartDisplays(state, ScreenSettingsFrom(display));
  }
  if (outcome.error) return outcome;

  // Done closes the line that Begin opened only for applets.
  if (isApplet) output.Done();
  return {};
}

}  // namespace tembrovia
