// The brush library's per-run data: the brush records, the output selection of the current
// display, and what the bgpic library shares with it (the picture loader, the fill
// arguments and the selection).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/display/display.h"
#include "lib/core/object_list.h"
#include "lib/core/runtime.h"

namespace tembrovia {

enum ImageType : int32_t { kImageRaster = 0, kImageVector = 1 };

struct BrushObject : ObjectRecord {
  gfx::Bitmap bitmap;
  int32_t transparentColor = -1;
  int32_t imageType = kImageRaster;
};

// What is selected as output device on a display besides the display itself.
struct OutputSelection {
  gfx::Display* display = nullptr;
  int32_t objectType = 0;             // kTypeBrush, kTypeBgPic ...
  ObjectRecord* record = nullptr;     // the selected object
  int32_t kind = 0;                   // gfx::OutputKind: pixels (3), mask (28), alpha (30)
  int32_t frame = 0;
  bool layerWork = false;             // SelectBGPic in #SELMODE_LAYERS
  std::optional<gfx::OutputDevice> restore;  // the double buffer's output, given back at the end
  std::unique_ptr<gfx::PixelBuffer> scratch;  // pixels drawn while only a plane is selected
};

struct BrushLibraryData : LibraryData {
  ObjectList<BrushObject> list{kTypeBrush, ERR_FINDBRUSH};
  std::optional<OutputSelection> selection;
};

BrushLibraryData& BrushData(VMState* state);

// The selection, when one is active on the display that still draws into it.
OutputSelection* ActiveSelection(VMState* state);

// Whether the record is the selected output (pixels, mask or alpha channel).
bool IsSelectedOutput(VMState* state, const ObjectRecord* record);

// A brush for a command: ERR_FINDBRUSH / ERR_FINDARRAY; with kModify also ERR_LOCKEDOBJ,
// ERR_MODIFYABR for the selected brush, and with needPixels ERR_BRUSHTYPE for a vector one.
ErrorCode FindBrush(VMState* state, ObjectId id, Access access, BrushObject** brush,
                    bool needPixels = true);

ErrorCode InitBrushLibrary(VMState* state, LibraryRuntime& runtime);

// Stores a finished picture as the brush `id` (an old brush of that number is replaced;
// ERR_MODIFYABR when that one is the selected output); pushes the handle of an automatic id.
int AddBrush(VMState* state, NewObjectId id, gfx::Bitmap bitmap, int32_t transparentColor);

// GetAttribute answers for #BRUSH (registered at start-up).
void RegisterBrushAttributes(VMState* state);

// Brushes as picture sources of SelectMask & co. (registered at start-up).
void RegisterBrushPictures(VMState* state);

// Texture fills of displays find their tiles among the brushes.
void InstallBrushHooks(VMState* state);

}  // namespace tembrovia
