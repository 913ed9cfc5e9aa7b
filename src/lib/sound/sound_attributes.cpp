#include "lib/sound/sound_attributes.h"

#include "common/error_state.h"
#include "lib/display/attribute_constants.h"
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

// The frame of its stream a music has reached: what was heard while it plays (the ring of a
// real-time output holds frames decoded ahead), else the decoder's place.
uint64_t StreamFrame(const SoundData& sound, const MusicObject& m) {
  const AudioStream& s = *m.stream;
  if (sound.playing != &m || !m.source) return s.current;
  const uint64_t played = m.streaming ? m.startFrame + m.streaming->Consumed() : m.source->Position();
  return s.frames ? played % s.frames : played;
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
  const bool module = m->module != nullptr;
  switch (attribute) {
    case kAttrType: return PushOne(state, module ? kConstStereo16 : ConstantForLayout(m->stream->Layout()));
    case kAttrDuration: return PushOne(state, module ? -1 : double(Milliseconds(m->stream->frames, m->stream->rate)));
    case kAttrPitch: return PushOne(state, module ? kModuleOutputRate : m->stream->rate);
    case kAttrPosition:
      if (module) return PushOne(state, -1);
      sound.output.Sync();
      return PushOne(state, double(Milliseconds(StreamFrame(sound, *m), m->stream->rate)));
    case kAttrFormat:
      PushStringView(state, m->formatName);
      return 1;
    case kAttrBitrate:
      if (module) return PushOne(state, -1);
      return PushOne(state, double(int64_t(m->stream->BytesPerFrame()) * m->stream->rate / 1024 * 8));
    case kAttrCanSeek: return PushOne(state, m->seekable && !module ? 1 : 0);
    default: return ERR_UNKNOWNATTR;
  }
}

}  // namespace tembrovia
