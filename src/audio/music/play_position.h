// The play position a music reports, in milliseconds within the current lap of its stream.
// Frames played come from the output side and may be counted a little differently from one
// look to the next (a pause and resume, an output's buffer); a report never goes back within
// a lap, so a script that waits for a position to grow is never sent backwards.
#pragma once

#include <cstdint>

namespace tembrovia::audio {

class PlayPosition {
 public:
  // A new play (start, resume, seek): the next report may be anything.
  void Restart() { reported_ = false; }
  // played: frames since the stream's frame 0 (laps included); lapFrames: the stream's length
  // (0 when unknown: one endless lap); rate in Hz (0 gives 0).
  int64_t Report(uint64_t played, uint64_t lapFrames, int rate);

 private:
  bool reported_ = false;
  uint64_t lap_ = 0;
  int64_t lastMs_ = 0;
};

}  // namespace tembrovia::audio
