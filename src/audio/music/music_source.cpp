/*
 * Produces the mixer's 16-bit frames on demand. ModuleSource renders whatever count is asked of
 * its module. StreamSource decodes its AudioStream, converts the frames to signed 16-bit, and
 * rewinds to frame 0 for further passes.
 */
#include "audio/music/music_source.h"

#include <algorithm>

namespace tembrovia::audio {

size_t ModuleSource::Pull(int16_t* out, size_t frames) {
  module_->Render(out, frames);
  position_.fetch_add(frames, std::memory_order_relaxed);
  return frames;
}

StreamSource::StreamSource(std::shared_ptr<AudioStream> stream, uint32_t passes)
    : stream_(std::move(stream)), passes_(passes) {}

size_t StreamSource::Pull(int16_t* out, size_t frames) {
  const int channels = stream_->channels;
  const size_t bpf = size_t(stream_->BytesPerFrame());
  size_t done = 0;
  bool rewound = false;
  while (done < frames && !ended_) {
    raw_.resize((frames - done) * bpf);
    const size_t got = size_t(stream_->ReadFrames(raw_.data(), frames - done));
    for (size_t i = 0; i < got * size_t(channels); ++i) {
      int16_t v;
      // Unsigned 8-bit data is centred and scaled: 0 becomes -32768 and 128 becomes 0.
      if (stream_->bits == 8) v = int16_t((int(raw_[i]) - 128) * 256);
      else v = int16_t(raw_[2 * i] | raw_[2 * i + 1] << 8);
      out[done * size_t(channels) + i] = v;
    }
    done += got;
    if (done < frames) {
      // The end of the data: start over while passes remain, gaplessly.
      if ((passes_ == 0 || pass_ < passes_) && !(rewound && got == 0) && stream_->Seek(0)) {
        ++pass_;
        rewound = true;
      } else {
        ended_ = true;
      }
    }
  }
  std::fill(out + done * size_t(channels), out + frames * size_t(channels), int16_t(0));
  // Unlike ModuleSource, the position only grows by decoded frames, not by the silence padding.
  position_.fetch_add(done, std::memory_order_relaxed);
  return done;
}

}  // namespace tembrovia::audio
