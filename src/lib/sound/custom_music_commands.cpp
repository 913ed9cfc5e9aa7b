// Custom music streams: CreateMusic makes one, the script's "FillMusicBuffer" handler supplies
// its frames with FillMusicBuffer, and the dispatcher asks the handler for more while the
// stream plays and holds less than a second.
#include <string>
#include <vector>

#include "audio/sample/audio_stream.h"
#include "audio/sample/sample_edit.h"
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/sound/music_playback.h"
#include "lib/sound/sound_arguments.h"
#include "lib/sound/sound_commands.h"

namespace tembrovia {

using namespace audio;

namespace {

constexpr int kMinPitch = 256;

// Frames in any layout as the stream keeps them: 16-bit, interleaved.
std::vector<int16_t> Interleaved16(const SampleBuffer& b) {
  std::vector<int16_t> out;
  const uint64_t frames = b.Frames();
  out.reserve(size_t(frames) * size_t(b.channels));
  for (uint64_t f = 0; f < frames; ++f) {
    int32_t left, right;
    b.Frame16(f, left, right);
    out.push_back(int16_t(left));
    if (b.channels == 2) out.push_back(int16_t(right));
  }
  return out;
}

// The "pcm" source: frames times channels values in the table's "data" (8-bit signed).
ErrorCode PcmBlock(VMState* state, int table, uint64_t frames, const SampleBuffer& layout, SampleBuffer& out) {
  if (IsNone(state, table) || !IsTable(state, table)) return ERR_WRONGUSAGE;
  GetField(state, table, "data");
  const int data = GetTop(state);
  if (!IsTable(state, data)) return ERR_WRONGUSAGE;
  std::vector<double> values;
  const uint64_t count = frames * uint64_t(layout.channels);
  values.reserve(size_t(count));
  for (uint64_t k = 0; k < count; ++k) {
    RawGetI(state, data, int(k));
    values.push_back(Type(state, -1) == TagNumber ? ToNumber(state, -1) : 0.0);
    Pop(state, 1);
  }
  Pop(state, 1);
  return SampleFromValues(values, layout.bits, layout.channels, layout.rate, out);
}

// The "sample" source: the sample the table's "id" names, rendered into the stream's layout
// with InsertSample's options.
ErrorCode SampleBlock(VMState* state, int table, uint64_t frames, const SampleBuffer& layout, SampleBuffer& out) {
  CheckTable(state, table);
  GetField(state, table, "id");
  const int idIndex = GetTop(state);
  SampleObject* sample = nullptr;
  if (IsNil(state, idIndex)) return ERR_WRONGUSAGE;
  if (ErrorCode error = FindSample(state, idIndex, Access::kRead, &sample)) return error;
  bool freeSource = false;
  const RenderOptions options = ReadRenderOptions(state, table, &freeSource);
  out = layout;
  if (ErrorCode error = RenderInto(*sample->buffer, options, frames, layout.bits, layout.channels,
                                   (layout.flags & SampleBuffer::kSigned8) != 0, out.data))
    return error;
  if (freeSource) {
    SoundData& sound = Sound(state);
    sound.output.Sync();
    sound.output.Mixer().StopSample(MixerKey(*sample));
    if (ErrorCode error = sound.samples.Free(state, ReadObjectId(state, idIndex))) return error;
  }
  Pop(state, 1);
  return ERR_NONE;
}

}  // namespace

bool AskForMusicData(VMState* state, MusicObject& m, uint64_t frames, DispatchOutcome& outcome,
                     ErrorCode& error, bool* closed) {
  SoundData& sound = Sound(state);
  const ObjectId id = m.id();
  const double count = double(m.custom->Supplied());
  // A callback that closes its own stream only marks it: it goes once the call is over.
  ++m.users;
  const bool outer = sound.inMusicCallback;
  sound.inMusicCallback = true;
  const bool called = CallFillMusicBuffer(state, id, double(frames), count, outcome, error);
  sound.inMusicCallback = outer;
  --m.users;
  const bool gone = m.release_pending;
  if (gone) sound.music.ReleasePending(state);
  if (closed) *closed = gone;
  return called;
}

bool MusicStreamWantsData(VMState* state, DispatchOutcome& outcome, ErrorCode& error) {
  SoundData& sound = Sound(state);
  if (!sound.output.IsOpen() || sound.inMusicCallback) return false;
  MusicObject* m = Playing(sound);
  if (!m || !m->custom || m->custom->EndQueued()) return false;
  const uint64_t rate = uint64_t(m->custom->Rate());
  const uint64_t pending = m->custom->Pending();
  if (pending >= rate) return false;
  // Asked once, it is asked again only after more has played: a handler that supplies too
  // little cannot hold the dispatcher's first source and starve the others.
  const uint64_t played = m->custom->Position();
  if (m->asked && played == m->askedAt) return false;
  m->asked = true;
  m->askedAt = played;
  return AskForMusicData(state, *m, rate - pending, outcome, error);
}

// CreateMusic(id, pitch, format)
int CmdCreateMusic(VMState* state) {
  CheckArgCount(state, 3, 3);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const int32_t pitch = CheckInteger(state, 2);
  const int32_t format = CheckInteger(state, 3);
  SoundData& sound = Sound(state);
  if (!sound.output.Ensure()) return 0;
  if (sound.inMusicCallback) return ERR_NOCALLBACK;
  if (!EventData(state).globalHandlers[events::kFillMusicBuffer].set()) return ERR_NOFMBHANDLER;
  if (pitch < kMinPitch) return ERR_LOWFREQ;
  const int layout = LayoutForConstant(format);
  if (layout < 0) return ERR_WRONGUSAGE;
  auto music = std::make_unique<MusicObject>();
  music->kind = MusicObject::kStream;
  music->custom = std::make_shared<CustomStream>(pitch, layout == kStereo8Signed || layout == kStereo16 ? 2 : 1);
  music->customLayout = layout;
  music->formatName = "Custom stream";
  if (ErrorCode error = sound.music.PrepareNew(state, id)) return error;
  MusicObject& added = sound.music.Add(id, std::move(music));
  // Before it returns, the handler is asked for two seconds.
  const int top = GetTop(state);
  DispatchOutcome outcome;
  ErrorCode error = ERR_NONE;
  bool closed = false;
  AskForMusicData(state, added, uint64_t(pitch) * 2, outcome, error, &closed);
  SetTop(state, top);
  if (error) return error;
  if (closed) return 0;
  return PushCreated(state, added, id);
}

// FillMusicBuffer(id, source, frames, table): one block for the custom stream, only from its
// "FillMusicBuffer" callback.
int CmdFillMusicBuffer(VMState* state) {
  CheckArgCount(state, 3, 4);
  const ObjectId id = ReadObjectId(state, 1);
  const std::string source(CheckString(state, 2));
  const int64_t frames = CheckInt64(state, 3);
  SoundData& sound = Sound(state);
  if (sound.output.Off()) return 0;
  if (!sound.inMusicCallback) return ERR_NOMUSICCB;
  MusicObject* music = nullptr;
  if (ErrorCode error = sound.music.Find(id, Access::kRead, &music)) return error;
  if (!music->custom || frames < 0) return ERR_WRONGUSAGE;
  CustomStream& stream = *music->custom;
  if (source == "end") {
    stream.AppendEnd(uint64_t(frames));
    return 0;
  }
  if (source == "mute") {
    stream.AppendSilence(uint64_t(frames));
    return 0;
  }
  if (source != "pcm" && source != "sample") return ERR_WRONGUSAGE;
  // The block is held whole: its size is capped as a sample's is.
  if (uint64_t(frames) * uint64_t(stream.Channels()) * 2 > kMaxSampleBytes) return ERR_MEM;
  SampleBuffer layout;
  layout.bits = music->customLayout == kMono16 || music->customLayout == kStereo16 ? 16 : 8;
  layout.channels = stream.Channels();
  layout.rate = stream.Rate();
  if (layout.bits == 8) layout.flags = SampleBuffer::kSigned8;
  SampleBuffer block;
  const ErrorCode error = source == "pcm" ? PcmBlock(state, 4, uint64_t(frames), layout, block)
                                          : SampleBlock(state, 4, uint64_t(frames), layout, block);
  if (error) return error;
  stream.AppendFrames(Interleaved16(block));
  return 0;
}

}  // namespace tembrovia
