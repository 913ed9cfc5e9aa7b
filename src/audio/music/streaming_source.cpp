/*
 * Decouples decoding from the mixer with a ring buffer. The constructor pulls half a ring from the
 * inner source, then starts a thread that wakes at least every 10 ms and refills half a ring
 * whenever at least half is free. Fill pulls from the inner source outside the mutex and only
 * copies into the ring under it. Pull drains the ring under the same mutex and pads with silence.
 * The source counts as ended only after the inner source has ended and the ring is empty.
 */
#include "audio/music/streaming_source.h"

#include <algorithm>
#include <chrono>

namespace tembrovia::audio {

StreamingSource::StreamingSource(std::shared_ptr<MusicSource> inner, size_t ringFrames)
    : inner_(std::move(inner)),
      width_(size_t(inner_->Channels() == 2 ? 2 : 1)),
      capacity_(std::max<size_t>(ringFrames, 2)),
      ring_(capacity_ * width_) {
  // The first half is there before the first pull.
  Fill(capacity_ / 2);
  thread_ = std::thread([this] { Run(); });
}

StreamingSource::~StreamingSource() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // stop_ is set under the mutex before notifying, so Run cannot miss it between its check and its
  // wait; join must finish before the members go away.
  wake_.notify_all();
  thread_.join();
}

void StreamingSource::Fill(size_t frames) {
  scratch_.resize(frames * width_);
  const size_t got = inner_->Pull(scratch_.data(), frames);
  const bool ended = inner_->Ended();
  std::lock_guard lock(mutex_);
  // Run only calls Fill when at least half the ring is free, so a half-ring pull always fits.
  const size_t n = std::min(got, capacity_ - count_);
  for (size_t i = 0; i < n; ++i) {
    const size_t slot = (head_ + count_ + i) % capacity_;
    std::copy_n(&scratch_[i * width_], width_, &ring_[slot * width_]);
  }
  count_ += n;
  innerEnded_ = ended;
}

void StreamingSource::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The timed wait means the ring is refilled by polling even without a notification.
    wake_.wait_for(lock, std::chrono::milliseconds(10));
    // Once the inner source has ended, the thread stops filling but keeps looping until it is
    // stopped.
    if (stop_ || innerEnded_) continue;
    const size_t room = capacity_ - count_;
    if (room < capacity_ / 2) continue;
    lock.unlock();
    Fill(capacity_ / 2);
    lock.lock();
  }
}

size_t StreamingSource::Pull(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  const size_t n = std::min(frames, count_);
  // Slots wrap modulo capacity_: with capacity 4 and head 3, frames are read from slots 3, 0, 1.
  for (size_t i = 0; i < n; ++i) std::copy_n(&ring_[((head_ + i) % capacity_) * width_], width_, out + i * width_);
  std::fill(out + n * width_, out + frames * width_, int16_t(0));
  head_ = (head_ + n) % capacity_;
  count_ -= n;
  consumed_.fetch_add(n, std::memory_order_relaxed);
  return n;
}

bool StreamingSource::Ended() const {
  std::lock_guard lock(mutex_);
  return innerEnded_ && count_ == 0;
}

}  // namespace tembrovia::audio
