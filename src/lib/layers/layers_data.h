// The layers library's side of the layer engine: which BGPic layer commands act on, the
// objects layers show (with their in-use counts), adding and removing layers, and the
// refresh of what changed (at once, or queued while the BGPic is selected for layer work).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gfx/display/display.h"
#include "layers/layer.h"
#include "layers/layer_stack.h"
#include "layers/region_list.h"
#include "layers/scaled_view.h"
#include "lib/core/object_record.h"
#include "lib/core/runtime.h"

namespace tembrovia {

struct LayersLibraryData : LibraryData {
  layers::RegionList batch;  // the rectangles of one command
};

LayersLibraryData& LayersData(VMState* state);

// Where layer commands act: the display, the BGPic (the one selected for layer work, else
// the display's) and its stack.
struct LayerContext {
  gfx::Display* display = nullptr;
  gfx::BGPic* bgpic = nullptr;
  layers::LayerStack* stack = nullptr;
  bool layerWork = false;  // SelectBGPic in layer mode: refreshes are queued
  bool onDisplay = false;  // the BGPic is the one the display shows
};

// The common precondition (output device, then ERR_NOLAYERS), then the context. The stack
// is made when missing.
ErrorCode CurrentLayers(VMState* state, LayerContext& ctx);

// A layer argument: its position, or a name (ERR_FINDLAYER with the name); ERR_LAYERRANGE
// for a number outside 1..count; ERR_STRORNUM for other types.
ErrorCode ReadLayerRef(VMState* state, int i, const LayerContext& ctx, int32_t* position);
// The same for a name or a number the caller read.
ErrorCode LayerByName(const LayerContext& ctx, std::string_view name, int32_t* position);
ErrorCode LayerByNumber(const LayerContext& ctx, double number, int32_t* position);

// CurrentLayers, then the layer argument i.
ErrorCode LayerArgument(VMState* state, int i, LayerContext& ctx, int32_t* position);
// The same for commands that only read layers: with a brush, mask or alpha channel selected
// they read the display's layers (when layers are on there).
ErrorCode ReadableLayers(VMState* state, LayerContext& ctx);
ErrorCode ReadableLayerArgument(VMState* state, int i, LayerContext& ctx, int32_t* position);

// The picture under the layers of a displayed BGPic, captured from the display when missing.
void EnsureBackground(const LayerContext& ctx);

// On a display that scales each layer, the stack's output view brought up to date (null
// elsewhere): what the window shows, collision tests and DumpLayers' view 2 read it.
layers::ScaledView* OutputView(const LayerContext& ctx);

// Composes rect and shows it (or queues it while the BGPic is selected for layer work).
void RefreshRect(VMState* state, const LayerContext& ctx, const layers::Rect& rect);
// The batch: emptied at the start of a command, flushed at its end (merged first).
void BeginBatch(VMState* state);
void QueueRect(VMState* state, const layers::Rect& rect);
void FlushBatch(VMState* state, const LayerContext& ctx);
// Recomposes the whole BGPic.
void RefreshAllLayers(VMState* state, const LayerContext& ctx);

// An object shown by layers: holds the object's in-use count while it lives.
std::shared_ptr<layers::LayerSource> MakeObjectSource(VMState* state, ObjectRecord* record);

// Puts a finished layer into the stack at `position` (-1 top): its geometry is computed,
// it takes over the pending flag, and its region is refreshed unless it is hidden.
// ERR_NAMEUSED (nothing added), ERR_WRONGUSAGE for a transform that cannot be applied.
ErrorCode AddLayer(VMState* state, const LayerContext& ctx, std::unique_ptr<layers::Layer> layer,
                   int32_t position);

// Takes a layer out of the stack and frees it; its region is queued unless quiet. Objects
// freed while it showed them are released.
void RemoveLayerAt(VMState* state, const LayerContext& ctx, int32_t position, bool quiet);

// Releases objects that were freed while layers showed them.
void ReleaseFreedObjects(VMState* state);

// The style block of draw tags and SetLayerStyle: reads the table at `table` into the layer.
// allowType: "type" and content keys may change what the layer shows. *rebuilt: the content
// changed. On error the layer may be half changed: callers read into a copy.
struct StyleResult {
  bool contentChanged = false;
  bool zGiven = false;
  int32_t z = 0;
  bool decorationsChanged = false;
};
ErrorCode ReadLayerStyle(VMState* state, int table, const LayerContext& ctx, layers::Layer& layer,
                         bool allowType, StyleResult& result);

// The style of new layers made by drawing commands: the draw tags at `tags` (0: none) over
// the run's defaults (SetDrawTagsDefault), with "insertpos" as *position (-1: on top); with
// withTransform also the transform block and the anchor (shapes carry theirs in their picture).
ErrorCode ReadNewLayerTags(VMState* state, int tags, const LayerContext& ctx, layers::Layer& layer,
                           int32_t* position, bool withTransform);

// Installs the hooks through which drawing reaches the layers (SafeBlt, objects shown by the
// brush and BGPic commands, text, the end of layer work).
void InstallLayerHooks(VMState* state);

// GetAttribute answers for #LAYER (registered at start-up).
void RegisterLayerAttributes(VMState* state);

ErrorCode InitLayersLibrary(VMState* state, LibraryRuntime& runtime);

// Copies a layer record with its content and style (not its pictures or attachment).
std::unique_ptr<layers::Layer> CloneLayer(const layers::Layer& layer);

}  // namespace tembrovia
