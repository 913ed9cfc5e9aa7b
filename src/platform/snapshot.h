// Snapshots: at the end of a run, each open display's picture is written as a PNG file when
// TEMBROVIA_SNAPSHOT names one. Display 1 goes to the named file, display n > 1 to the name
// with "-n" before its extension ("shot.png", "shot-2.png"). A failed write never destroys
// the file it replaces (temporary file, then rename).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/window_system.h"

namespace tembrovia {

struct SnapshotPicture {
  int displayNumber = 1;
  PresentPicture picture;  // 0x00RRGGBB, written as 8-bit RGB
};

// The file for display n of the base name.
std::string SnapshotPath(std::string_view base, int displayNumber);

// Writes the picture as an 8-bit RGB PNG. Returns "" on success, else a one-line reason.
std::string WritePngFile(const std::string& path, const PresentPicture& picture);

// The driver's call at the end of the run: when TEMBROVIA_SNAPSHOT is set and not empty, each
// picture is written to its file and failures are reported on the debug channel. Returns the
// number of files written.
int WriteRunSnapshots(std::span<const SnapshotPicture> pictures);

// TEMBROVIA_SNAPSHOT, or "" when unset.
std::string SnapshotBaseName();

}  // namespace tembrovia
