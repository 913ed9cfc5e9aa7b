// The sample commands of the "sound" library: thin bindings over the engines of src/audio.
#include <algorithm>
#include <cmath>
#include <string>

#include "audio/decoder/platform_decoder.h"
#include "audio/sample/audio_stream.h"
#include "audio/sample/sample_edit.h"
#include "audio/sample/sample_writer.h"
#include "common/error_state.h"
#include "common/load_error.h"
#include "files/file_stream.h"
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/core/option_fields.h"
#include "lib/dos/dos_objects.h"
#include "lib/memblock/memory_objects.h"
#include "lib/sound/sound_arguments.h"
#include "lib/sound/sound_commands.h"
#include "lib/sound/sound_wait.h"

namespace tembrovia {

using namespace audio;

namespace {

// Lowest pitch allowed; CreateSample, MixSample, PlaySample and SetPitch answer ERR_LOWFREQ below
// it.
constexpr int kMinPitch = 256;

// A new sample object from decoded or built data: volume 64, panning 128.
int AddSample(VMState* state, NewObjectId id, SampleBuffer buffer, int pitch) {
  SoundData& sound = Sound(state);
  // PrepareNew runs before anything is built, so if it fails no object or serial is used up.
  if (ErrorCode error = sound.samples.PrepareNew(state, id)) return error;
  auto object = std::make_unique<SampleObject>();
  object->buffer = std::make_shared<SampleBuffer>(std::move(buffer));
  object->pitch = pitch;
  // The serial is the mixer's key (see MixerKey), so a sample that reuses a freed number never
  // matches channels still keyed to the old one.
  object->serial = sound.nextSerial++;
  SampleObject& added = sound.samples.Add(id, std::move(object));
  return PushCreated(state, added, id);
}

// Opens a sound file with the built-in readers, then the platform decoder.
ErrorCode OpenSound(std::string_view name, std::unique_ptr<AudioStream>& stream) {
  std::unique_ptr<FileStream> file = FileStream::Open(name, OpenMode::Read);
  if (!file) return ERR_READFILE;
  // OpenBuiltinStream gets the file without taking it, so when no built-in reader accepts the data
  // the file is still here for the fallback.
  stream = OpenBuiltinStream(file);
  if (stream) return ERR_NONE;
  // A built-in reader may have read bytes while probing, so the file is rewound so the platform
  // decoder sees it from its first byte.
  file->Seek(0, SeekOrigin::Start);
  ErrorCode error = ERR_NONE;
  stream = OpenPlatformDecoder(std::move(file), error);
  return error;
}

}  // namespace

int CmdIsSound(VMState* state) {
  CheckArgCount(state, 0, 0);
  // Ensure opens the output if needed; the result is 1 only when an output is available.
  PushNumber(state, Sound(state).output.Ensure() ? 1 : 0);
  return 1;
}

// LoadSample(id, filename)
int CmdLoadSample(VMState* state) {
  CheckArgCount(state, 2, 2);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const std::string name(CheckString(state, 2));
  // Arguments are checked before the output is opened, so bad arguments are reported even without
  // sound; with no output the command quietly does nothing.
  if (!Sound(state).output.Ensure()) return 0;
  std::unique_ptr<AudioStream> stream;
  SampleBuffer buffer;
  ErrorCode error = OpenSound(name, stream);
  // Decoding runs only when opening succeeded, so a null stream is never used.
  if (!error) error = DecodeWholeStream(*stream, buffer);
  // NameFileInError puts the file name into the error for both open and decode failures.
  if (error) return NameFileInError(error, name);
  // The rate is read before the buffer is moved, and the new sample's pitch is the file's own
  // rate.
  const int rate = buffer.rate;
  return AddSample(state, id, std::move(buffer), rate);
}

// IsSample(filename): a reader accepts it and knows its length and layout.
int CmdIsSample(VMState* state) {
  CheckArgCount(state, 1, 1);
  const std::string name(CheckString(state, 1));
  std::unique_ptr<AudioStream> stream;
  // The `&&` chain reads `stream` only after opening succeeded; only 8- or 16-bit data with at
  // least one frame counts.
  const bool ok = OpenSound(name, stream) == ERR_NONE && stream->frames > 0 &&
                  (stream->bits == 8 || stream->bits == 16) && stream->BytesPerFrame() > 0;
  PushNumber(state, ok ? 1 : 0);
  return 1;
}

// CreateSample(id, table, pitch, format = #MONO8, length = 0)
int CmdCreateSample(VMState* state) {
  CheckArgCount(state, 3, 5);
  const NewObjectId id = ReadNewObjectId(state, 1);
  CheckTable(state, 2);
  const int32_t pitch = CheckInteger(state, 3);
  const int32_t format = OptInteger(state, 4, kConstMono8);
  const int64_t length = OptInt64(state, 5, 0);
  if (!Sound(state).output.Ensure()) return 0;
  if (pitch < kMinPitch) return ERR_LOWFREQ;
  // A negative layout marks a format constant that has no layout.
  const int layout = LayoutForConstant(format);
  if (layout < 0 || length < 0) return ERR_WRONGUSAGE;
  // Bits and channels come from the layout: only kMono16 and kStereo16 are 16-bit, and only
  // kStereo16 and kStereo8Signed have two channels.
  const int bits = (layout == kMono16 || layout == kStereo16) ? 16 : 8;
  const int channels = (layout == kStereo16 || layout == kStereo8Signed) ? 2 : 1;
  std::string source = "pcm";
  OptFieldString(state, 2, "source", &source);
  SampleBuffer buffer;
  if (source == "pcm") {
    std::vector<double> values;
    // `wanted` counts values, not frames: length 3 in stereo reads table indices 0 to 5. Zero
    // means read until the first nil.
    const int64_t wanted = length * channels;
    for (int64_t k = 0; wanted == 0 || k < wanted; ++k) {
      // Bounds a table with no nil, or a huge length, before the vector grows without limit.
      if (k > int64_t(kMaxSampleBytes)) return ERR_MEM;
      RawGetI(state, 2, int(k));
      const int type = Type(state, -1);
      if (wanted == 0 && type == TagNil) {
        Pop(state, 1);
        break;
      }
      // When a count is given, nil and non-number entries become 0.0 instead of ending the read.
      values.push_back(type == TagNumber ? ToNumber(state, -1) : 0.0);
      Pop(state, 1);
    }
    // Without a length the value count must split evenly into channels: 5 values in stereo are
    // rejected.
    if (wanted == 0 && values.size() % size_t(channels) != 0) return ERR_WRONGUSAGE;
    if (ErrorCode error = SampleFromValues(values, bits, channels, pitch, buffer)) return error;
  } else if (source == "file" || source == "memory") {
    // Raw bytes have no end marker, so these sources need an explicit frame count.
    if (length == 0) return ERR_WRONGUSAGE;
    GetField(state, 2, "id");
    // The "id" field stays pushed, and its stack index is what the handle lookups read.
    const int idIndex = GetTop(state);
    if (IsNil(state, idIndex)) return ERR_WRONGUSAGE;
    bool swap = false;
    OptFieldNumberFlag(state, 2, "swap", &swap);
    // Byte count = frames × bytes per frame of the layout, and it is checked against
    // kMaxSampleBytes before allocating.
    const uint64_t bytes = uint64_t(length) * uint64_t(BytesPerFrame(layout));
    if (bytes > kMaxSampleBytes) return ERR_MEM;
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (source == "file") {
      FileHandle* file = nullptr;
      if (ErrorCode error = FindFileHandle(state, idIndex, &file)) return error;
      // A handle opened only for writing cannot supply data.
      if (file->Mode() == OpenMode::Write) return ERR_WRITEONLY;
      if (ErrorCode error = file->ReadUnbounded(raw.data(), bytes)) return error;
    } else {
      MemoryBlock* block = nullptr;
      if (ErrorCode error = FindMemoryBlock(state, idIndex, &block)) return error;
      double offset = 0;
      OptFieldNumber(state, 2, "offset", &offset);
      // The offset is truncated to an integer, and offset plus byte count must stay inside the
      // block, so no read runs past its end.
      if (offset < 0 || uint64_t(offset) + bytes > uint64_t(block->Size())) return ERR_MEMRANGE;
      std::copy_n(block->Data() + uint64_t(offset), bytes, raw.begin());
    }
    buffer = SampleFromRawBytes(raw.data(), uint64_t(length), bits, channels, pitch, swap);
  } else {
    return ERR_WRONGUSAGE;
  }
  return AddSample(state, id, std::move(buffer), pitch);
}

int CmdFreeSample(VMState* state) {
  CheckArgCount(state, 1, 1);
  SoundData& sound = Sound(state);
  // With the output off the command does nothing.
  if (sound.output.Off()) return 0;
  SampleObject* sample = nullptr;
  if (ErrorCode error = FindSample(state, 1, Access::kModify, &sample)) return error;
  sound.output.Sync();
  // Channels playing this sample are stopped, by serial, before the object is freed.
  sound.output.Mixer().StopSample(MixerKey(*sample));
  return sound.samples.Free(state, ReadObjectId(state, 1));
}

// CopySample(source, dest)
int CmdCopySample(VMState* state) {
  CheckArgCount(state, 2, 2);
  // The destination is read first, so a bad destination argument is reported even with the output
  // off.
  const NewObjectId dest = ReadNewObjectId(state, 2);
  if (Sound(state).output.Off()) return 0;
  SampleObject* source = nullptr;
  if (ErrorCode error = FindSample(state, 1, Access::kRead, &source)) return error;
  // Copying onto the source's own explicit number is refused.
  if (!dest.automatic && !source->handle && dest.number == source->number) return ERR_WRONGUSAGE;
  // A value copy, so the new sample never shares the source's buffer.
  SampleBuffer copy = *source->buffer;
  const int volume = source->volume, pitch = source->pitch, pan = source->pan;
  const int results = AddSample(state, dest, std::move(copy), pitch);
  // Results at or above kFirstBuiltinError are error codes; otherwise it is the count of values
  // PushCreated pushed.
  if (results >= kFirstBuiltinError) return results;
  // For an automatic id the new object is found through the handle PushCreated left on top of the
  // stack; for an explicit one, by its number.
  SampleObject* added = Sound(state).samples.Find(dest.automatic ? ObjectId{0, ToPointer(state, -1)}
                                                                 : ObjectId{dest.number, nullptr});
  // AddSample sets only the pitch, so volume and panning are copied onto the new object
  // afterwards.
  if (added) added->volume = volume, added->pan = pan;
  return results;
}

// GetSampleData(id): the values and the frame count.
int CmdGetSampleData(VMState* state) {
  CheckArgCount(state, 1, 1);
  if (Sound(state).output.Off()) return 0;
  SampleObject* sample = nullptr;
  if (ErrorCode error = FindSample(state, 1, Access::kRead, &sample)) return error;
  const std::vector<int32_t> values = SampleValues(*sample->buffer);
  NewTable(state);
  for (size_t k = 0; k < values.size(); ++k) {
    PushNumber(state, values[k]);
    // The table is filled from index 0, not 1.
    RawSetI(state, -2, int(k));
  }
  // The second result is the frame count, which differs from the table length when there is more
  // than one channel.
  PushNumber(state, double(sample->buffer->Frames()));
  return 2;
}

// InsertSample(source, dest, pos, frames = 0, options)
int CmdInsertSample(VMState* state) {
  CheckArgCount(state, 3, 5);
  SoundData& sound = Sound(state);
  const int64_t pos = CheckInt64(state, 3);
  const int64_t frames = OptInt64(state, 4, 0);
  bool freeSource = false;
  // Options are read before the output check, so a malformed option table is reported even without
  // sound.
  const RenderOptions options = ReadRenderOptions(state, 5, &freeSource);
  if (sound.output.Off()) return 0;
  SampleObject *source = nullptr, *dest = nullptr;
  if (ErrorCode error = FindSample(state, 1, Access::kRead, &source)) return error;
  if (ErrorCode error = FindSample(state, 2, Access::kModify, &dest)) return error;
  // A sample cannot be inserted into itself.
  if (source == dest) return ERR_WRONGUSAGE;
  sound.output.Sync();
  // A destination that is playing cannot be changed.
  if (sound.output.Mixer().IsSamplePlaying(MixerKey(*dest))) return ERR_MODIFYPSMP;
  // The buffer may still be held by a channel that has just ended: work on a copy.
  auto changed = std::make_shared<SampleBuffer>(*dest->buffer);
  // On failure `dest` still holds its old buffer, because only the copy was changed.
  if (ErrorCode error = InsertSampleData(*changed, *source->buffer, pos, frames, options)) return error;
  dest->buffer = std::move(changed);
  // The source is freed only after the insert succeeded, and its channels are stopped first.
  if (freeSource) {
    sound.output.Mixer().StopSample(MixerKey(*source));
    return sound.samples.Free(state, ReadObjectId(state, 1));
  }
  return 0;
}

// MixSample(id, frames, pitch, format, source1, options1, ...)
int CmdMixSample(VMState* state) {
  CheckArgCount(state, 6, 0);
  const int top = GetTop(state);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const int64_t frames = CheckInt64(state, 2);
  const int32_t pitch = CheckInteger(state, 3);
  const int32_t format = CheckInteger(state, 4);
  if (Sound(state).output.Off()) return 0;
  if (pitch < kMinPitch) return ERR_LOWFREQ;
  // Sources come as (sample, options) pairs from index 5: 6 arguments give one pair, while 7 leave
  // an odd one out and are refused.
  if ((top - 4) % 2 != 0 || frames < 0) return ERR_WRONGUSAGE;
  std::vector<MixSource> sources;
  for (int i = 5; i <= top; i += 2) {
    SampleObject* sample = nullptr;
    if (ErrorCode error = FindSample(state, i, Access::kRead, &sample)) return error;
    MixSource src;
    // A borrowed pointer; it stays valid because no sample is freed before MixSamples finishes.
    src.sample = sample->buffer.get();
    // Each source plays at its sample's own pitch unless its options give "pitch".
    src.pitch = sample->pitch;
    CheckTable(state, i + 1);
    double value;
    if (OptFieldNumber(state, i + 1, "pitch", &value)) src.pitch = value;
    if (OptFieldNumber(state, i + 1, "offset", &value)) src.offset = int64_t(value);
    if (OptFieldNumber(state, i + 1, "threshold", &value)) src.threshold = int64_t(value);
    if (OptFieldNumber(state, i + 1, "length", &value)) src.length = int64_t(value);
    if (OptFieldNumber(state, i + 1, "scale", &value)) src.scale = value;
    OptFieldNumberFlag(state, i + 1, "loop", &src.loop);
    // The check runs after the override, so an option pitch below 1 is refused too.
    if (src.pitch < 1) return ERR_WRONGUSAGE;
    sources.push_back(src);
  }
  // The sources are only read, and the result is whole before it replaces anything, so the
  // new sample may reuse the number of one of them.
  SampleBuffer mixed;
  if (ErrorCode error = MixSamples(sources, uint64_t(frames), pitch, format, mixed)) return error;
  if (!id.automatic) {
    // An explicit number may already hold a sample; its channels are stopped before AddSample
    // replaces it.
    if (SampleObject* old = Sound(state).samples.Find(ObjectId{id.number, nullptr})) {
      Sound(state).output.Sync();
      Sound(state).output.Mixer().StopSample(MixerKey(*old));
    }
  }
  return AddSample(state, id, std::move(mixed), pitch);
}

// PlaySample(id1, opt1, id2, opt2, ...): up to four samples that start together.
int CmdPlaySample(VMState* state) {
  CheckArgCount(state, 1, 0);
  const int top = GetTop(state);
  // (top + 1) / 2 counts samples, with a trailing option allowed to be missing: 8 arguments give 4
  // samples, 9 give 5, which is refused.
  if ((top + 1) / 2 > 4) return ERR_WRONGUSAGE;
  SoundData& sound = Sound(state);
  if (sound.output.Off()) return 0;
  sound.output.Ensure();
  ChannelMixer& mixer = sound.output.Mixer();
  std::vector<std::pair<int, uint32_t>> prepared;
  // Every failure after a channel has been prepared goes through here, so no half-built group is
  // left prepared.
  auto fail = [&](ErrorCode error) {
    // The stored generation lets StopChannel stop only the channel this call prepared, not a later
    // use of the same channel.
    for (auto [channel, generation] : prepared) mixer.StopChannel(channel, generation);
    return error;
  };
  for (int i = 1; i <= top; i += 2) {
    SampleObject* sample = nullptr;
    if (ErrorCode error = FindSample(state, i, Access::kRead, &sample)) return fail(error);
    SamplePlay play{.sampleId = MixerKey(*sample), .sample = sample->buffer, .passes = 1,
                    .volume = sample->volume, .pan = sample->pan, .rate = sample->pitch,
                    .objectId = sample->number};
    double time = 0;
    bool timed = false;
    // A missing or nil option keeps the sample's defaults, and a plain number is a pass count.
    if (i + 1 <= top && !IsNil(state, i + 1)) {
      if (IsTable(state, i + 1)) {
        double value;
        timed = OptFieldNumber(state, i + 1, "time", &time);
        if (OptFieldNumber(state, i + 1, "times", &value)) {
          // Pass counts are clamped to the uint32_t range: −3 becomes 0 and 1e12 becomes
          // 4294967295.
          play.passes = uint32_t(std::clamp(value, 0.0, 4294967295.0));
          // "times" wins over "time" when both are given.
          timed = false;
        }
        // −1 keeps the sample's own volume, panning or pitch.
        if (OptFieldNumber(state, i + 1, "volume", &value) && value != -1) play.volume = ClampVolume(value);
        if (OptFieldNumber(state, i + 1, "panning", &value) && value != -1) play.pan = MapPanning(value);
        if (OptFieldNumber(state, i + 1, "pitch", &value) && value != -1) play.rate = int(value);
      } else {
        play.passes = uint32_t(std::clamp(CheckNumber(state, i + 1), 0.0, 4294967295.0));
      }
    }
    // Checked after the options, so an option pitch below the minimum is refused as well.
    if (play.rate < kMinPitch) return fail(ERR_LOWFREQ);
    if (timed) {
      TimedPlan plan;
      // PlanTimedPlay turns a duration into whole passes plus a shorter last pass.
      if (ErrorCode error = PlanTimedPlay(play.sample->Frames(), play.rate, int64_t(time), plan)) return fail(error);
      play.passes = plan.passes;
      play.lastPassFrames = plan.lastPassFrames;
      play.lastPassMs = plan.lastPassMs;
    }
    // One pass in milliseconds: 44100 frames at 22050 give 2000.
    play.passMs = play.rate > 0 ? play.sample->Frames() * 1000 / uint64_t(play.rate) : 0;
    // Prepare only sets up the channel; nothing sounds until StartPrepared, so all samples of the
    // call start together.
    const int channel = mixer.Prepare(play);
    if (channel < 0) return fail(ERR_NOCHANNEL);
    prepared.emplace_back(channel, mixer.Generation(channel));
  }
  sound.output.Sync();
  mixer.StartPrepared();
  return 0;
}

// SaveSample(id, filename, format = #SMPFMT_WAVE)
int CmdSaveSample(VMState* state) {
  CheckArgCount(state, 2, 3);
  const std::string name(CheckString(state, 2));
  const int32_t format = OptInteger(state, 3, 0);
  if (Sound(state).output.Off()) return 0;
  SampleObject* sample = nullptr;
  if (ErrorCode error = FindSample(state, 1, Access::kRead, &sample)) return error;
  // Checked after the lookup, so a missing sample's error comes before an unknown format.
  if (format != 0) return ERR_UNKNOWNSMPOUT;
  const ErrorCode error = WriteFileReplacing(name, EncodeWave(*sample->buffer));
  // Only a write failure gets the file name as error text.
  if (error == ERR_WRITEFILE) SetErrorText(name);
  return error;
}

int CmdSetMasterVolume(VMState*) { return 0; }

namespace {

// SetVolume, SetPanning, SetPitch: the default, and every channel playing the sample now.
template <class Apply>
int SetSampleValue(VMState* state, double value, Apply apply) {
  // This helper does not check the argument count; each caller checks it first.
  SoundData& sound = Sound(state);
  if (sound.output.Off()) return 0;
  SampleObject* sample = nullptr;
  // A missing sample is reported before a rejected value.
  if (ErrorCode error = FindSample(state, 1, Access::kRead, &sample)) return error;
  if (value == -1) return ERR_LOWFREQ;  // -1 means "the default" in play options only
  sound.output.Sync();
  // The new value goes both into the object, for later plays, and onto its channels that are
  // playing now.
  apply(*sample, sound.output.Mixer());
  return 0;
}

}  // namespace

int CmdSetVolume(VMState* state) {
  CheckArgCount(state, 2, 2);
  // `raw` is only for the −1 check; a non-number argument, such as a percent, gives 0 here so it
  // cannot match −1.
  const double raw = IsNumber(state, 2) ? CheckNumber(state, 2) : 0;
  const int volume = ReadVolumeArgument(state, 2);
  return SetSampleValue(state, raw, [&](SampleObject& s, ChannelMixer& m) {
    s.volume = volume;
    m.SetSampleVolume(MixerKey(s), volume);
  });
}

int CmdSetPanning(VMState* state) {
  CheckArgCount(state, 2, 2);
  const double raw = CheckNumber(state, 2);
  // The special panning inputs are mapped here; −1 itself never reaches the object because
  // SetSampleValue refuses it.
  const int pan = MapPanning(raw);
  return SetSampleValue(state, raw, [&](SampleObject& s, ChannelMixer& m) {
    s.pan = pan;
    m.SetSamplePan(MixerKey(s), pan);
  });
}

int CmdSetPitch(VMState* state) {
  CheckArgCount(state, 2, 2);
  const int32_t pitch = CheckInteger(state, 2);
  // When the output is on, a missing sample's error is reported before ERR_LOWFREQ.
  if (pitch < kMinPitch && !Sound(state).output.Off()) {
    // With the output off, a low pitch goes on to SetSampleValue, which returns 0 without setting
    // anything.
    SampleObject* sample = nullptr;
    if (ErrorCode error = FindSample(state, 1, Access::kRead, &sample)) return error;
    return ERR_LOWFREQ;
  }
  return SetSampleValue(state, pitch, [&](SampleObject& s, ChannelMixer& m) {
    s.pitch = pitch;
    m.SetSampleRate(MixerKey(s), pitch);
  });
}

namespace {

// StopSample, IsSamplePlaying, WaitSampleEnd act on channels only: before the output is open
// they do nothing and report nothing. -1 means go on with *sample; else the command's result.
int FindForChannels(VMState* state, SampleObject** sample) {
  CheckArgCount(state, 1, 1);
  SoundData& sound = Sound(state);
  // The lookup runs first, but its error is dropped when the output is not open.
  const ErrorCode error = FindSample(state, 1, Access::kRead, sample);
  if (!sound.output.IsOpen()) return 0;
  if (error) return error;
  // A result of −1 means the caller goes on to use the mixer.
  sound.output.Sync();
  return -1;
}

}  // namespace

int CmdStopSample(VMState* state) {
  SampleObject* sample = nullptr;
  if (int result = FindForChannels(state, &sample); result >= 0) return result;
  Sound(state).output.Mixer().StopSample(MixerKey(*sample));
  return 0;
}

int CmdIsSamplePlaying(VMState* state) {
  SampleObject* sample = nullptr;
  if (int result = FindForChannels(state, &sample); result >= 0) return result;
  PushNumber(state, Sound(state).output.Mixer().IsSamplePlaying(MixerKey(*sample)) ? 1 : 0);
  return 1;
}

// WaitSampleEnd(id): waits while the sample plays, running the event check between looks.
int CmdWaitSampleEnd(VMState* state) {
  SampleObject* sample = nullptr;
  if (int result = FindForChannels(state, &sample); result >= 0) return result;
  ChannelMixer& mixer = Sound(state).output.Mixer();
  const int key = MixerKey(*sample);
  // Both predicates look up the key on each call, so the wait sees channels end; WaitWhile also
  // gets whether the sample plays without end.
  return WaitWhile(state, [&] { return mixer.IsSamplePlaying(key); }, [&] { return mixer.IsSampleEndless(key); });
}

}  // namespace tembrovia
