// The music and module commands of the "sound" library: streams from the sound readers and
// the platform decoder, and modules rendered by the replayer. One music plays at a time.
#include <cstring>
#include <string>

#include "audio/decoder/platform_decoder.h"
#include "common/error_state.h"
#include "common/load_error.h"
#include "files/file_stream.h"
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/core/option_fields.h"
#include "lib/core/quit_check.h"
#include "lib/sound/sound_arguments.h"
#include "lib/sound/music_playback.h"
#include "lib/sound/sound_commands.h"
#include "lib/sound/sound_wait.h"
#include "platform/clock.h"

namespace tembrovia {

using namespace audio;

namespace {

constexpr size_t kMarkerOffset = 1080;

bool IsModuleFile(FileStream& file) {
  char marker[4];
  return file.Seek(int64_t(kMarkerOffset), SeekOrigin::Start) >= 0 && file.Read(marker, 4) == 4 &&
         std::memcmp(marker, "M.K.", 4) == 0;
}

}  // namespace

MusicObject* Playing(SoundData& sound) {
  MusicObject* m = sound.playing;
  if (!m) return nullptr;
  sound.output.Sync();
  ChannelMixer& mixer = sound.output.Mixer();
  if (mixer.State(m->channel) == ChannelState::Free || mixer.Generation(m->channel) != m->generation) {
    // It ended: stopped, as by StopMusic. The helper thread goes before the stream rewinds.
    m->streaming.reset();
    m->source.reset();
    if (m->stream) m->stream->Seek(0);
    if (m->custom) {
      m->custom->Reset();
      m->customRestart = true;
    }
    sound.playing = nullptr;
    return nullptr;
  }
  return m;
}

void TakeOff(SoundData& sound, MusicObject& m, bool rewind) {
  sound.output.Sync();
  sound.output.Mixer().StopChannel(m.channel, m.generation);
  if (sound.playing == &m) sound.playing = nullptr;
  if (m.streaming && m.stream && !rewind) {
    // The helper thread decoded ahead: go back to the frame last heard.
    const uint64_t frames = m.stream->frames;
    const uint64_t heard = m.startFrame + m.streaming->Consumed();
    m.streaming.reset();
    m.stream->Seek(frames ? heard % frames : heard);
  }
  m.streaming.reset();
  m.source.reset();
  if (m.custom) m.custom->SetLowWater(0, {});
  if (rewind) {
    if (m.module) m.module->Reset();
    if (m.stream) m.stream->Seek(0);
    if (m.custom) {
      // The count starts again from 0; the next play asks for data before it starts.
      m.custom->Reset();
      m.customRestart = true;
    }
  }
}

ErrorCode Start(SoundData& sound, MusicObject& m, uint32_t times) {
  if (MusicObject* current = Playing(sound)) TakeOff(sound, *current, true);
  if (m.module) m.source = std::make_shared<ModuleSource>(m.module);
  else if (m.custom) m.source = m.custom;
  else m.source = std::make_shared<StreamSource>(m.stream, times);
  std::shared_ptr<PcmSource> pulled = m.source;
  // A custom stream is only copied from the script's blocks: the mixer takes it directly, so
  // that what waits in the queue is what has not been played (a ring would empty it ahead).
  // Where this play begins in the stream: the position counts from there.
  m.startFrame = m.stream ? m.stream->current : 0;
  if (sound.output.RealTime() && !m.custom) {
    // A module's ring holds 100 ms, a stream's two seconds.
    const size_t ring = m.module ? 4800 : size_t(m.source->Rate()) * 2;
    m.streaming = std::make_shared<StreamingSource>(m.source, ring);
    pulled = m.streaming;
  }
  sound.output.Sync();
  const int channel = sound.output.Mixer().StartStream(pulled, m.source->Rate(), m.source->Channels(), m.volume,
                                                       m.module ? ChannelState::Module : ChannelState::Stream,
                                                       m.number);
  if (channel < 0) {
    m.streaming.reset();
    m.source.reset();
    return ERR_NOCHANNEL;
  }
  if (m.custom) {
    // A script that waits for nothing else wakes below half a second queued, so that the
    // dispatcher asks for the rest of a second: a call every half second or so, not one per
    // output buffer.
    Clock* clock = &PlatformClock();
    m.custom->SetLowWater(uint64_t(m.custom->Rate()) / 2, [clock] { clock->Wake(); });
  }
  m.channel = channel;
  m.generation = sound.output.Mixer().Generation(channel);
  m.reported.Restart();
  m.asked = false;
  sound.playing = &m;
  if (sound.paused == &m) sound.paused = nullptr;
  return ERR_NONE;
}

namespace {

// The music an optional id names for StopMusic, PauseMusic: it must be the playing one.
ErrorCode FindPlayingMusic(VMState* state, SoundData& sound, MusicObject** music) {
  MusicObject* playing = Playing(sound);
  if (IsNone(state, 1)) {
    *music = playing;
    return playing ? ERR_NONE : ERR_WRONGUSAGE;
  }
  const ObjectId id = ReadObjectId(state, 1);
  if (ErrorCode error = sound.music.Find(id, Access::kRead, music)) return error;
  if (*music != playing) {
    if (id.is_handle()) return ERR_MUSNOTPLYNG2;
    SetErrorNumber(id.number);
    return ERR_MUSNOTPLYNG;
  }
  return ERR_NONE;
}

}  // namespace

namespace {

// The music in the named file: a module, or a stream of the sound readers or the platform
// decoder.
ErrorCode OpenMusicFile(const std::string& name, MusicObject& music) {
  std::unique_ptr<FileStream> file = FileStream::Open(name, OpenMode::Read);
  if (!file) return ERR_READFILE;
  if (IsModuleFile(*file)) {
    const int64_t size = file->Size();
    if (size < 0 || uint64_t(size) > kMaxSampleBytes) return ERR_MEM;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file->Seek(0, SeekOrigin::Start) < 0 || file->Read(bytes.data(), bytes.size()) != bytes.size()) return ERR_READ;
    auto module = std::make_shared<ModuleState>();
    if (ErrorCode error = module->Build(std::move(bytes))) return error;
    music.kind = MusicObject::kModule;
    music.module = std::move(module);
    music.formatName = "Protracker";
    return ERR_NONE;
  }
  file->Seek(0, SeekOrigin::Start);
  std::unique_ptr<AudioStream> stream = OpenBuiltinStream(file);
  if (!stream) {
    ErrorCode error = ERR_NONE;
    stream = OpenPlatformDecoder(std::move(file), error);
    if (error == ERR_OPENSOUND) return ERR_UNKNOWNMUSFMT;
    if (error) return error;
  }
  if (stream->bits != 8 && stream->bits != 16) return ERR_8OR16BITONLY;
  music.seekable = stream->CanSeek();
  music.formatName = stream->FormatName();
  music.stream = std::move(stream);
  return ERR_NONE;
}

}  // namespace

// OpenMusic(id, filename), LoadModule(id, filename)
int CmdOpenMusic(VMState* state) {
  CheckArgCount(state, 2, 2);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const std::string name(CheckString(state, 2));
  SoundData& sound = Sound(state);
  if (!sound.output.Ensure()) return 0;
  auto music = std::make_unique<MusicObject>();
  if (ErrorCode error = OpenMusicFile(name, *music)) return NameFileInError(error, name);
  if (ErrorCode error = sound.music.PrepareNew(state, id)) return error;
  MusicObject& added = sound.music.Add(id, std::move(music));
  return PushCreated(state, added, id);
}

// CloseMusic(id), FreeModule(id)
int CmdCloseMusic(VMState* state) {
  CheckArgCount(state, 1, 1);
  SoundData& sound = Sound(state);
  if (sound.output.Off()) return 0;
  return sound.music.Free(state, ReadObjectId(state, 1));
}

// PlayMusic(id, times or {volume, times}), PlayModule
int CmdPlayMusic(VMState* state) {
  CheckArgCount(state, 1, 2);
  SoundData& sound = Sound(state);
  MusicObject* music = nullptr;
  const ErrorCode missing = sound.music.Find(ReadObjectId(state, 1), Access::kRead, &music);
  uint32_t times = 1;
  int volume = -1;
  if (!IsNone(state, 2) && !IsNil(state, 2)) {
    if (IsTable(state, 2)) {
      double value;
      if (OptFieldNumber(state, 2, "times", &value)) times = uint32_t(std::max(0.0, value));
      if (OptFieldNumber(state, 2, "volume", &value)) volume = ClampVolume(value);
    } else {
      times = uint32_t(std::max(0.0, CheckNumber(state, 2)));
    }
  }
  if (sound.output.Off()) return 0;
  if (sound.inMusicCallback) return ERR_NOCALLBACK;
  if (missing) return missing;
  if (volume >= 0) music->volume = volume;
  // Playing it again starts it over: a custom stream is then stopped and asks afresh.
  if (music->custom && Playing(sound) == music) TakeOff(sound, *music, true);
  if (music->custom && music->customRestart) {
    // A stopped custom stream starts empty and asks for two seconds before it plays.
    music->custom->Reset();
    music->customRestart = false;
    DispatchOutcome outcome;
    ErrorCode error = ERR_NONE;
    bool closed = false;
    const int top = GetTop(state);
    AskForMusicData(state, *music, uint64_t(music->custom->Rate()) * 2, outcome, error, &closed);
    SetTop(state, top);
    if (error) return error;
    if (closed) return 0;
  }
  return Start(sound, *music, times);
}

// StopMusic([id]): stops and rewinds.
int CmdStopMusic(VMState* state) {
  CheckArgCount(state, 0, 1);
  SoundData& sound = Sound(state);
  if (sound.output.Off()) return 0;
  if (sound.inMusicCallback) return ERR_NOCALLBACK;
  MusicObject* music = nullptr;
  if (ErrorCode error = FindPlayingMusic(state, sound, &music)) return error;
  TakeOff(sound, *music, true);
  return 0;
}

// PauseMusic([id]): stops and keeps the place.
int CmdPauseMusic(VMState* state) {
  CheckArgCount(state, 0, 1);
  SoundData& sound = Sound(state);
  if (sound.output.Off()) return 0;
  if (sound.inMusicCallback) return ERR_NOCALLBACK;
  MusicObject* music = nullptr;
  if (ErrorCode error = FindPlayingMusic(state, sound, &music)) return error;
  TakeOff(sound, *music, false);
  sound.paused = music;
  return 0;
}

// ResumeMusic([id]): a paused music goes on from its place.
int CmdResumeMusic(VMState* state) {
  CheckArgCount(state, 0, 1);
  SoundData& sound = Sound(state);
  if (sound.output.Off()) return 0;
  if (sound.inMusicCallback) return ERR_NOCALLBACK;
  MusicObject* music = sound.paused;
  if (IsNone(state, 1)) {
    if (!music) return ERR_WRONGUSAGE;
  } else {
    if (ErrorCode error = sound.music.Find(ReadObjectId(state, 1), Access::kRead, &music)) return error;
    if (music != sound.paused) return ERR_MUSNOTPAUSED;
  }
  return Start(sound, *music, 1);
}

// SeekMusic(id, milliseconds)
int CmdSeekMusic(VMState* state) {
  CheckArgCount(state, 2, 2);
  SoundData& sound = Sound(state);
  const int64_t ms = CheckInt64(state, 2);
  if (sound.output.Off()) return 0;
  if (sound.inMusicCallback) return ERR_NOCALLBACK;
  MusicObject* music = nullptr;
  if (ErrorCode error = sound.music.Find(ReadObjectId(state, 1), Access::kRead, &music)) return error;
  if (!music->stream || !music->seekable) return ERR_SEEKFORMAT;
  const AudioStream& s = *music->stream;
  const int64_t duration = s.rate > 0 ? int64_t(s.frames * 1000 / uint64_t(s.rate)) : 0;
  if (ms < 0 || ms >= duration) return ERR_SEEKRANGE;
  const bool wasPlaying = Playing(sound) == music;
  if (wasPlaying) TakeOff(sound, *music, false);
  // In 64 bits: rate times milliseconds overflows 32 bits after 12 hours at 48000 Hz.
  music->stream->Seek(uint64_t(s.rate) * uint64_t(ms) / 1000);
  return wasPlaying ? Start(sound, *music, 1) : 0;
}

// SetMusicVolume(id, volume)
int CmdSetMusicVolume(VMState* state) {
  CheckArgCount(state, 2, 2);
  SoundData& sound = Sound(state);
  const int volume = ReadVolumeArgument(state, 2);
  if (sound.output.Off()) return 0;
  MusicObject* music = nullptr;
  if (ErrorCode error = sound.music.Find(ReadObjectId(state, 1), Access::kRead, &music)) return error;
  music->volume = volume;
  if (Playing(sound) == music) sound.output.Mixer().SetChannelVolume(music->channel, volume);
  return 0;
}

// IsMusic(filename), IsModule(filename): 1 or 0, and the format name.
int CmdIsMusic(VMState* state) {
  CheckArgCount(state, 1, 1);
  const std::string name(CheckString(state, 1));
  std::string format = "Unknown";
  if (std::unique_ptr<FileStream> file = FileStream::Open(name, OpenMode::Read)) {
    if (IsModuleFile(*file)) {
      format = "Protracker";
    } else {
      file->Seek(0, SeekOrigin::Start);
      std::unique_ptr<AudioStream> stream = OpenBuiltinStream(file);
      ErrorCode error = ERR_NONE;
      if (!stream) stream = OpenPlatformDecoder(std::move(file), error);
      if (stream) format = stream->FormatName();
    }
  }
  PushNumber(state, format == "Unknown" ? 0 : 1);
  PushStringView(state, format);
  return 2;
}

int CmdIsMusicPlaying(VMState* state) {
  CheckArgCount(state, 1, 1);
  SoundData& sound = Sound(state);
  MusicObject* music = nullptr;
  if (ErrorCode error = sound.music.Find(ReadObjectId(state, 1), Access::kRead, &music)) return error;
  PushNumber(state, Playing(sound) == music ? 1 : 0);
  return 1;
}

// PlaySubsong(position): the playing module goes on at row 0 of that song position.
int CmdPlaySubsong(VMState* state) {
  CheckArgCount(state, 1, 1);
  const int32_t position = CheckInteger(state, 1);
  SoundData& sound = Sound(state);
  if (sound.output.Off()) return 0;
  if (sound.inMusicCallback) return ERR_NOCALLBACK;
  MusicObject* music = Playing(sound);
  if (!music) return ERR_WRONGUSAGE;
  if (!music->module) return 0;
  return music->module->RequestPosition(position) ? 0 : ERR_WRONGUSAGE;
}

namespace {

// The playing module's song position or row; -1 when no module plays.
int ModulePlace(SoundData& sound, bool row) {
  MusicObject* music = Playing(sound);
  if (!music || !music->module) return -1;
  return row ? music->module->PatternRow() : music->module->SongPosition();
}

int PushPlace(VMState* state, bool row) {
  CheckArgCount(state, 0, 0);
  PushNumber(state, ModulePlace(Sound(state), row));
  return 1;
}

int WaitPlace(VMState* state, bool row) {
  CheckArgCount(state, 1, 1);
  const int32_t target = CheckInteger(state, 1);
  SoundData& sound = Sound(state);
  // Past the last row of a pattern, or the end of the song, a module never gets.
  const auto unreachable = [&] {
    MusicObject* music = Playing(sound);
    return music && music->module && target > (row ? kModuleRows - 1 : music->module->SongLength() - 1);
  };
  return WaitWhile(state, [&] { return Playing(sound) && ModulePlace(sound, row) < target; }, unreachable);
}

}  // namespace

int CmdGetSongPosition(VMState* state) { return PushPlace(state, false); }
int CmdGetPatternPosition(VMState* state) { return PushPlace(state, true); }
int CmdWaitSongPosition(VMState* state) { return WaitPlace(state, false); }
int CmdWaitPatternPosition(VMState* state) { return WaitPlace(state, true); }

}  // namespace tembrovia
