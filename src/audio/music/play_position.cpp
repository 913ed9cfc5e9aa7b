/*
 * Turns frames played into milliseconds within the lap, never lower than the last report in the
 * same lap.
 */
#include "audio/music/play_position.h"

namespace tembrovia::audio {

int64_t PlayPosition::Report(uint64_t played, uint64_t lapFrames, int rate) {
  const uint64_t lap = lapFrames ? played / lapFrames : 0;
  const uint64_t frame = lapFrames ? played % lapFrames : played;
  // The sum is split so the multiplication stays small: 66150 frames at 44100 Hz give 1000 + 500 =
  // 1500 ms.
  int64_t ms = rate > 0 ? int64_t(frame / uint64_t(rate) * 1000 + frame % uint64_t(rate) * 1000 / uint64_t(rate)) : 0;
  if (reported_ && lap == lap_ && ms < lastMs_) ms = lastMs_;
  reported_ = true;
  lap_ = lap;
  lastMs_ = ms;
  return ms;
}

}  // namespace tembrovia::audio
