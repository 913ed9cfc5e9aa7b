/*
 * Checks that StreamingSource, built from a MusicSource and a ring size in frames, hands out the
 * wrapped source's frames in order while its helper refills the ring in the background. It also
 * checks that a pull the ring cannot meet returns at once with what it holds and zeros the rest.
 * Counting makes every frame's two samples equal to the frame's 1-based position, so any lost or
 * repeated frame shows as a wrong value.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/music/streaming_source.h"

namespace tembrovia::audio {
namespace {

// Counts up from 1 on both sides; ends after `total` frames.
class Counting final : public MusicSource {
 public:
  explicit Counting(size_t total) : total_(total) {}
  size_t Pull(int16_t* out, size_t frames) override {
    // Once made_ reaches total_, n is 0, yet the loop below still writes every requested frame.
    // For example, with total 3000, made 2950 and 100 frames asked, frames 0..49 get 2951..3000
    // and frames 50..99 get 0.
    const size_t n = std::min(frames, total_ - made_);
    for (size_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = i < n ? int16_t(made_ + i + 1) : 0;
    made_ += n;
    return n;
  }
  bool Ended() const override { return made_ == total_; }
  int Rate() const override { return 48000; }
  int Channels() const override { return 2; }

 private:
  size_t total_, made_ = 0;
};

TEST(StreamingSourceTest, TheHelperKeepsTheRingFilledInOrder) {
  StreamingSource source(std::make_shared<Counting>(3000), 400);
  std::vector<int16_t> out(2 * 100);
  int16_t expect = 1;
  // The 1000-block cap ends the loop if frames stop coming, so the test fails on expect instead of
  // hanging.
  for (int block = 0; block < 1000 && expect <= 3000; ++block) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // the helper looks every 10 ms
    const size_t n = source.Pull(out.data(), 100);
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(out[2 * i], expect) << block;
      ASSERT_EQ(out[2 * i + 1], expect) << block;
      ++expect;
    }
    for (size_t i = n; i < 100; ++i) ASSERT_EQ(out[2 * i], 0);
  }
  EXPECT_EQ(expect, 3001);
  EXPECT_TRUE(source.Ended());
  EXPECT_EQ(source.Consumed(), 3000u);
}

TEST(StreamingSourceTest, ADryRingGivesSilenceAtOnce) {
  // A million frames keeps the source from ending during the test, so Ended() must stay false.
  StreamingSource source(std::make_shared<Counting>(1000000), 200);
  std::vector<int16_t> out(2 * 1000);
  const auto start = std::chrono::steady_clock::now();
  const size_t n = source.Pull(out.data(), 1000);  // more than the ring holds
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
  EXPECT_EQ(n, 100u);  // the half filled before the first pull
  EXPECT_EQ(out[2 * 99], 100);
  EXPECT_EQ(out[2 * 100], 0);
  EXPECT_FALSE(source.Ended());
}

}  // namespace
}  // namespace tembrovia::audio
