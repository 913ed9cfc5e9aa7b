// InKeyStr: a line typed on the keyboard, echoed at the text cursor. Each accepted key is
// printed at once; BACKSPACE puts the picture back from a copy taken when input started.
// At the end the echo is removed and the whole line printed with a newline.
#include <cstring>
#include <string>
#include <vector>

#include "events/event_loop.h"
#include "gfx/display/display.h"
#include "lib/brush/brush_draw.h"
#include "lib/brush/output_selection.h"
#include "lib/core/arguments.h"
#include "lib/core/quit_check.h"
#include "lib/display/display_commands.h"
#include "lib/display/display_data.h"
#include "lib/event/event_data.h"
#include "lib/text/text_commands.h"
#include "lib/text/text_output.h"
#include "platform/key_names.h"
#include "text/text_cursor.h"

namespace tembrovia {
namespace {

constexpr size_t kMaxInput = 1024;

// What was on the display before the echo.
ErrorCode SavePicture(const gfx::PixelBuffer& source, gfx::Bitmap& out) {
  if (ErrorCode code = gfx::CreatePixelBuffer(source.width, source.height, out.pixels)) return code;
  for (int32_t y = 0; y < source.height; ++y) {
    std::memcpy(out.pixels->Row(y), source.Row(y), static_cast<size_t>(source.width) * 4);
  }
  return ERR_NONE;
}

ErrorCode Restore(VMState* state, const gfx::Bitmap& saved, const PixelRect& r) {
  const PixelRect clip = Intersect(r, {0, 0, saved.Width(), saved.Height()});
  if (clip.Empty()) return ERR_NONE;
  return DrawPicture(state, saved, clip.x, clip.y, clip.width, clip.height, clip.x, clip.y, 0);
}

// The character a key enters, or 0 when the input type ignores it.
char Accepted(int32_t type, uint32_t code) {
  if (code == kKeyTab || code == kKeySpace) code = ' ';
  if (code == 0 || code > 255) return 0;
  const unsigned char c = static_cast<unsigned char>(code);
  return text::InputAccepts(type, c) ? static_cast<char>(c) : 0;
}

struct Echo {
  PixelRect drawn;
  int32_t cursorX = 0;
  int32_t cursorY = 0;
};

}  // namespace

int CmdInKeyStr(VMState* state) {
  CheckArgCount(state, 1, 3);
  const int32_t type = CheckInteger(state, 1);
  const int32_t maxLength = OptInteger(state, 2, 0);
  const bool password = OptFlagArgument(state, 3, false);
  if (type < text::kInputAll || type > text::kInputHexNumerical) return ERR_WRONGUSAGE;
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  if (display->output.kind == gfx::kOutputBgPic) return ERR_SELECTBG;
  if (ErrorCode code = CheckDisplayOutput(state, false)) return code;
  const gfx::PixelBuffer* picture = display->Picture();
  if (!picture) return ERR_CLOSEDDISPDRAW;
  gfx::Bitmap saved;
  if (ErrorCode code = SavePicture(*picture, saved)) return code;
  const size_t limit = maxLength > 0 && static_cast<size_t>(maxLength) < kMaxInput ? maxLength : kMaxInput;
  const int32_t startX = display->cursorX;
  const int32_t startY = display->cursorY;

  events::EventLoop& loop = Events(state);
  std::string typed;
  std::vector<Echo> echoes;
  std::vector<events::InputEntry> others;  // other input waits for the next WaitEvent
  ErrorCode result = ERR_NONE;
  bool done = false;
  while (!done && result == ERR_NONE) {
    SyncDisplays(state);
    if (ScriptShouldStop(state)) {
      result = ERR_USERABORT;
      break;
    }
    loop.FireDueNow();
    std::optional<events::InputEntry> entry = loop.queue().TakeFirst();
    if (!entry) {
      if (loop.inputExhausted()) {
        // Virtual time with no input left: no key will ever come.
        done = true;
      } else {
        loop.WaitPastTimers(events::kNeverUs);
      }
      continue;
    }
    if (entry->kind != events::kInputKey) {
      // A close request ends the input; it reaches its handler in the next wait.
      if (entry->kind == events::kInputClose) done = true;
      others.push_back(std::move(*entry));
      continue;
    }
    if (entry->a == 0) continue;  // key up
    const uint32_t code = static_cast<uint32_t>(entry->c);
    if (code == kKeyReturn || code == kKeyEnter) {
      done = true;
    } else if (code == kKeyBackspace) {
      if (echoes.empty()) continue;
      const Echo last = echoes.back();
      echoes.pop_back();
      typed.pop_back();
      result = Restore(state, saved, last.drawn);
      display->cursorX = last.cursorX;
      display->cursorY = last.cursorY;
    } else if (const char c = Accepted(type, code); c && typed.size() < limit) {
      Echo echo{{}, display->cursorX, display->cursorY};
      result = PrintText(state, std::string(1, password ? '*' : c), &echo.drawn);
      typed += c;
      echoes.push_back(echo);
      done = typed.size() >= kMaxInput;
    }
  }
  for (events::InputEntry& e : others) loop.queue().Post(std::move(e));
  if (result == ERR_USERABORT && !GetStopFlag(state)) SetStopFlag(state);
  if (result != ERR_NONE) return result;
  // The echo goes; the whole line is printed where input started.
  for (const Echo& e : echoes) {
    if (ErrorCode code = Restore(state, saved, e.drawn)) return code;
  }
  display->cursorX = startX;
  display->cursorY = startY;
  if (ErrorCode code = PrintText(state, (password ? std::string(typed.size(), '*') : typed) + "\n", nullptr)) {
    return code;
  }
  PushStringView(state, typed);
  return 1;
}

}  // namespace tembrovia
