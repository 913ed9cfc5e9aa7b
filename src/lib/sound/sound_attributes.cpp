#include "lib/sound/sound_attributes.h"

#include <algorithm>

#include "common/error_state.h"
#include "lib/core/attribute_constants.h"
#include "lib/sound/music_playback.h"
#include "lib/sound/sound_arguments.h"

namespace tembrovia {

using namespace audio;

namespace {

int PushOne(VMState* state, double value) {
  PushNumber(state, value);
  return 1;
}

// #ATTRCOUNT: the live objects of a list.
template <class List>
int PushCount(VMState* state, const List& list) {
  size_t count = 0;
  list.ForEach([&](auto&) { ++count; });
  return PushOne(state, double(count));
}

int64_t Milliseconds(uint64_t frames, int rate) { return rate > 0 ? int64_t(frames * 1000 / uint64_t(rate)) : 0; }

// The play position in milliseconds. While it plays: the frames heard since its stream's frame
// 0 (the ring of a real-time output holds frames decoded ahead, and the output's buffer frames
// mixed but not heard), never less than the last report of the same lap. Else the decoder's
// place.
int64_t MusicPositionMs(SoundData& sound, MusicObject& m) {
  const uint64_t lap = m.stream ? m.stream->frames : 0;
  const int rate = m.source ? m.source->Rate() : m.stream ? m.stream->rate : m.custom->Rate();
  // A custom stream has no decoder: its place is what it has played (0 again once stopped).
  if (sound.playing != &m || !m.source) return Milliseconds(m.stream ? m.stream->current : m.custom->Position(), rate);
  uint64_t played = m.startFrame + (m.streaming ? m.streaming->Consumed() : m.source->Position());
  played -= std::min(played, sound.output.Mixer().Unheard(m.channel));
  return m.reported.Report(played, lap, rate);
}

}  // namespace

int PushSampleAttribute(VMState* state, ObjectId id, int32_t attribute) {
  SoundData& sound = Sound(state);
  if (attribute == kAttrCount) return PushCount(state, sound.samples);
  SampleObject* sample = nullptr;
  if (ErrorCode error = sound.samples.Find(id, Access::kRead, &sample)) return error;
  const SampleBuffer& b = *sample->buffer;
  switch (attribute) {
    case kAttrType: return PushOne(state, ConstantForLayout(b.Layout()));
    case kAttrNumFrames: return PushOne(state, double(b.Frames()));
    case kAttrDuration: return PushOne(state, double(Milliseconds(b.Frames(), sample->pitch)));
    case kAttrPitch: return PushOne(state, sample->pitch);
    case kAttrPosition: {
      if (!sound.output.IsOpen()) {
        if (!id.is_handle()) SetErrorNumber(id.number);
        return ERR_FINDSAMPLE;
      }
      sound.output.Sync();
      ChannelMixer::Position p;
      if (!sound.output.Mixer().SamplePosition(MixerKey(*sample), p)) {
        PushNumber(state, -1);
        PushNumber(state, -1);
        return 2;
      }
      PushNumber(state, double(Milliseconds(p.frame, p.rate)));
      PushNumber(state, double(p.pass) - 1);
      return 2;
    }
    default: return ERR_UNKNOWNATTR;
  }
}

int PushMusicAttribute(VMState* state, ObjectId id, int32_t attribute) {
  SoundData& sound = Sound(state);
  if (attribute == kAttrCount) return PushCount(state, sound.music);
  MusicObject* m = nullptr;
  if (ErrorCode error = sound.music.Find(id, Access::kRead, &m)) return error;
  if (m->module) {
    switch (attribute) {
      case kAttrType: return PushOne(state, kConstStereo16);
      case kAttrDuration: return PushOne(state, -1);
      case kAttrPitch: return PushOne(state, kModuleOutputRate);
      case kAttrPosition: return PushOne(state, -1);
      case kAttrFormat: PushStringView(state, m->formatName); return 1;
      case kAttrBitrate: return PushOne(state, -1);
      case kAttrCanSeek: return PushOne(state, 0);
      default: return ERR_UNKNOWNATTR;
    }
  }
  // A stream from a decoder, or a custom stream (no decoder: the script's layout and rate,
  // an unknown length).
  const int layout = m->stream ? m->stream->Layout() : m->customLayout;
  const int rate = m->stream ? m->stream->rate : m->custom->Rate();
  const uint64_t frames = m->stream ? m->stream->frames : 0;
  switch (attribute) {
    case kAttrType: return PushOne(state, ConstantForLayout(layout));
    case kAttrDuration: return PushOne(state, double(Milliseconds(frames, rate)));
    case kAttrPitch: return PushOne(state, rate);
    case kAttrPosition:
      Playing(sound);
      return PushOne(state, double(MusicPositionMs(sound, *m)));
    case kAttrFormat:
      PushStringView(state, m->formatName);
      return 1;
    case kAttrBitrate: {
      if (m->stream && m->stream->bitrate > 0) return PushOne(state, double(m->stream->bitrate));
      const int bytes = layout >= 0 ? BytesPerFrame(layout) : 0;
      return PushOne(state, double(int64_t(bytes) * rate / 1024 * 8));
    }
    case kAttrCanSeek: return PushOne(state, m->seekable ? 1 : 0);
    default: return ERR_UNKNOWNATTR;
  }
}

}  // namespace tembrovia
