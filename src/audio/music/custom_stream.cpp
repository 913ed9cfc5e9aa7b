/*
 * Queues the script's PCM as blocks of sample data, silence or an end marker, all behind one
 * mutex, and hands them to the reader through Pull. Pull copies frames block by block, pads any
 * shortfall with silence, and marks the stream ended when it reaches the end marker. Pending
 * counts queued frames not yet pulled, while Supplied counts everything appended, including the
 * number given with the end marker; Reset sets both back to zero. Pull chooses the low-water
 * callback inside the lock but runs it after the lock is released, so the callback can append to
 * this stream without blocking on the non-recursive mutex.
 */
#include "audio/music/custom_stream.h"

#include <algorithm>

namespace tembrovia::audio {

void CustomStream::AppendFrames(std::vector<int16_t> samples) {
  // Only whole frames count: 5 stereo samples make 2 frames, and the resize keeps 4 samples.
  const uint64_t frames = samples.size() / size_t(channels_);
  samples.resize(size_t(frames) * size_t(channels_));
  std::lock_guard guard(lock_);
  // An empty or all-partial block is not queued and leaves both counters unchanged.
  if (frames == 0) return;
  blocks_.push_back({std::move(samples), frames, 0, false});
  pending_ += frames;
  supplied_ += frames;
}

void CustomStream::AppendSilence(uint64_t frames) {
  std::lock_guard guard(lock_);
  if (frames == 0) return;
  // A silence block holds no samples; PullLocked writes zeros for its frames.
  blocks_.push_back({{}, frames, 0, false});
  pending_ += frames;
  supplied_ += frames;
}

void CustomStream::AppendEnd(uint64_t frames) {
  std::lock_guard guard(lock_);
  // The end block holds 0 frames, so pending_ does not change; only supplied_ grows, by the
  // caller's number.
  blocks_.push_back({{}, 0, 0, true});
  supplied_ += frames;
  endQueued_ = true;
}

bool CustomStream::EndQueued() const {
  std::lock_guard guard(lock_);
  return endQueued_;
}

uint64_t CustomStream::Pending() const {
  std::lock_guard guard(lock_);
  return pending_;
}

uint64_t CustomStream::Supplied() const {
  std::lock_guard guard(lock_);
  return supplied_;
}

void CustomStream::Reset() {
  std::lock_guard guard(lock_);
  blocks_.clear();
  pending_ = 0;
  supplied_ = 0;
  ended_ = false;
  endQueued_ = false;
  position_.store(0, std::memory_order_relaxed);
}

void CustomStream::SetLowWater(uint64_t frames, std::function<void()> wake) {
  std::lock_guard guard(lock_);
  lowWater_ = frames;
  wake_ = std::move(wake);
}

size_t CustomStream::Pull(int16_t* out, size_t frames) {
  std::function<void()> wake;
  // The callback is only copied out under the lock; calling it here, unlocked, lets it call
  // Append* without blocking on lock_.
  const size_t played = PullLocked(out, frames, wake);
  if (wake) wake();
  return played;
}

size_t CustomStream::PullLocked(int16_t* out, size_t frames, std::function<void()>& wake) {
  std::lock_guard guard(lock_);
  const size_t width = size_t(channels_);
  size_t done = 0;
  // Once ended_ is set, the loop never starts again, so blocks appended after the end block are
  // never read.
  while (done < frames && !blocks_.empty() && !ended_) {
    Block& block = blocks_.front();
    if (block.end) {
      ended_ = true;
      break;
    }
    // Example: 100 frames left in the block and 256 still wanted gives take = 100, and the next
    // block supplies the rest.
    const uint64_t take = std::min<uint64_t>(block.frames - block.used, frames - done);
    int16_t* to = out + done * width;
    if (block.samples.empty()) {
      std::fill_n(to, size_t(take) * width, int16_t(0));
    } else {
      const int16_t* from = block.samples.data() + size_t(block.used) * width;
      std::copy_n(from, size_t(take) * width, to);
    }
    block.used += take;
    pending_ -= take;
    done += size_t(take);
    // A block is popped only once it is fully used; otherwise `used` keeps the offset for the next
    // pull.
    if (block.used == block.frames) blocks_.pop_front();
  }
  // Nothing queued: silence until the script supplies more, never a wait.
  std::fill_n(out + done * width, (frames - done) * width, int16_t(0));
  // Before the end, the silence padding counts as played, so the position advances by the whole
  // request; after the end, only real frames count.
  const size_t played = ended_ ? done : frames;
  position_.fetch_add(played, std::memory_order_relaxed);
  // The wake is only handed out when a callback is set, no end block is queued, and the queue is
  // below the low-water mark.
  if (wake_ && !endQueued_ && !ended_ && pending_ < lowWater_) wake = wake_;
  return played;
}

bool CustomStream::Ended() const {
  std::lock_guard guard(lock_);
  return ended_;
}

}  // namespace tembrovia::audio
