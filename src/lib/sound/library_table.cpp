// The "sound" library's table: the sample commands and the format constants.
#include "lib/core/library_table.h"
#include "lib/sound/sound_commands.h"
#include "lib/sound/sound_data.h"

namespace tembrovia {
namespace {

// Each entry pairs a script name with its handler, then a usage line and a one-line description.
// Several module names share the music handlers: LoadModule and OpenMusic both run CmdOpenMusic,
// and FreeModule, PlayModule, StopModule, PauseModule, ResumeModule and IsModule run the same code
// as their music counterparts. Changing one of those handlers changes both names. The usage lines
// are text only: each shown handler checks its own argument count with CheckArgCount.
constexpr CommandEntry kSoundCommands[] = {
    {"CopySample", CmdCopySample, "CopySample(source, dest)", "Duplicates a sample's data and defaults."},
    {"CreateSample", CmdCreateSample, "[id] = CreateSample(id, table, pitch[, format = #MONO8, length = 0])",
     "Builds a sample from values, an open file or a memory block."},
    {"FreeSample", CmdFreeSample, "FreeSample(id)", "Stops every channel playing the sample and frees it."},
    {"GetSampleData", CmdGetSampleData, "t, frames = GetSampleData(id)", "The sample's values as signed numbers."},
    {"InsertSample", CmdInsertSample, "InsertSample(source, dest, pos[, frames = 0, options])",
     "Inserts frames of one sample into another."},
    {"IsSample", CmdIsSample, "ok = IsSample(filename)", "Whether a sound reader can load the file."},
    {"IsSamplePlaying", CmdIsSamplePlaying, "ok = IsSamplePlaying(id)", "Whether a channel plays the sample."},
    {"IsSound", CmdIsSound, "ok = IsSound()", "Opens the sound output if needed; whether it is open."},
    {"LoadSample", CmdLoadSample, "[id] = LoadSample(id, filename)", "Decodes a whole sound file into a sample."},
    {"MixSample", CmdMixSample, "[id] = MixSample(id, frames, pitch, format, source1, options1, ...)",
     "Renders several samples into a new one."},
    {"PlaySample", CmdPlaySample, "PlaySample(id1[, opt1, id2, opt2, ...])", "Plays up to four samples at once."},
    {"SaveSample", CmdSaveSample, "SaveSample(id, filename[, format = #SMPFMT_WAVE])", "Writes a sample to a file."},
    {"SetMasterVolume", CmdSetMasterVolume, "SetMasterVolume(...)", "Does nothing."},
    {"SetPanning", CmdSetPanning, "SetPanning(id, panning)", "Sets a sample's panning, also where it plays."},
    {"SetPitch", CmdSetPitch, "SetPitch(id, pitch)", "Sets a sample's playback rate, also where it plays."},
    {"SetVolume", CmdSetVolume, "SetVolume(id, volume)", "Sets a sample's volume, also where it plays."},
    {"StopSample", CmdStopSample, "StopSample(id)", "Stops every channel playing the sample."},
    {"WaitSampleEnd", CmdWaitSampleEnd, "WaitSampleEnd(id)", "Waits while the sample plays."},
    {"OpenMusic", CmdOpenMusic, "[id] = OpenMusic(id, filename)", "Opens a sound file or a module as a music."},
    {"LoadModule", CmdOpenMusic, "[id] = LoadModule(id, filename)", "Opens a sound file or a module as a music."},
    {"CloseMusic", CmdCloseMusic, "CloseMusic(id)", "Stops the music if it plays and frees it."},
    {"FreeModule", CmdCloseMusic, "FreeModule(id)", "Stops the music if it plays and frees it."},
    {"PlayMusic", CmdPlayMusic, "PlayMusic(id[, times or table])", "Plays a music from its current place."},
    {"PlayModule", CmdPlayMusic, "PlayModule(id[, times or table])", "Plays a music from its current place."},
    {"StopMusic", CmdStopMusic, "StopMusic([id])", "Stops the playing music and rewinds it."},
    {"StopModule", CmdStopMusic, "StopModule([id])", "Stops the playing music and rewinds it."},
    {"PauseMusic", CmdPauseMusic, "PauseMusic([id])", "Stops the playing music and keeps its place."},
    {"PauseModule", CmdPauseMusic, "PauseModule([id])", "Stops the playing music and keeps its place."},
    {"ResumeMusic", CmdResumeMusic, "ResumeMusic([id])", "Plays a paused music on from its place."},
    {"ResumeModule", CmdResumeMusic, "ResumeModule([id])", "Plays a paused music on from its place."},
    {"SeekMusic", CmdSeekMusic, "SeekMusic(id, ms)", "Moves a seekable stream to a time."},
    {"SetMusicVolume", CmdSetMusicVolume, "SetMusicVolume(id, volume)", "Sets a music's volume, also while it plays."},
    {"IsMusic", CmdIsMusic, "ok, format$ = IsMusic(filename)", "Whether a music can be opened from the file."},
    {"IsModule", CmdIsMusic, "ok, format$ = IsModule(filename)", "Whether a music can be opened from the file."},
    {"CreateMusic", CmdCreateMusic, "[id] = CreateMusic(id, pitch, format)",
     "Creates a custom stream whose data the FillMusicBuffer handler supplies."},
    {"FillMusicBuffer", CmdFillMusicBuffer, "FillMusicBuffer(id, source, frames[, table])",
     "Supplies a block of frames to a custom stream, from its FillMusicBuffer callback."},
    {"IsMusicPlaying", CmdIsMusicPlaying, "ok = IsMusicPlaying(id)", "Whether this music is the one playing."},
    {"PlaySubsong", CmdPlaySubsong, "PlaySubsong(position)", "The playing module goes on at that song position."},
    {"GetSongPosition", CmdGetSongPosition, "pos = GetSongPosition()", "The playing module's song position, or -1."},
    {"GetPatternPosition", CmdGetPatternPosition, "row = GetPatternPosition()", "The playing module's row, or -1."},
    {"WaitSongPosition", CmdWaitSongPosition, "WaitSongPosition(pos)", "Waits until the module reaches a song position."},
    {"WaitPatternPosition", CmdWaitPatternPosition, "WaitPatternPosition(row)", "Waits until the module reaches a row."},
};

// MONO8 to STEREO16 are the format values 0 to 3; CreateSample's usage names #MONO8 as its
// default. CreateMusic turns its format through LayoutForConstant, and any value that gives a
// negative layout is ERR_WRONGUSAGE. SMPFMT_WAVE is also 0, but it belongs to SaveSample's format
// argument, so the shared value does not clash. SAMPLE and MUSIC carry the object type codes
// kTypeSample and kTypeMusic. The usage strings write these names with a leading "#".
constexpr ConstantEntry kSoundConstants[] = {
    {"MONO8", nullptr, 0},  {"MONO16", nullptr, 1},  {"STEREO8", nullptr, 2},     {"STEREO16", nullptr, 3},
    {"SAMPLE", nullptr, kTypeSample}, {"MUSIC", nullptr, kTypeMusic}, {"SMPFMT_WAVE", nullptr, 0},
};

}  // namespace

// The library named "sound" is built from the two tables and InitSoundLibrary. The tables sit in
// an unnamed namespace, so other files can reach them only through kSoundLibrary.
const LibraryTable kSoundLibrary{"sound", kSoundCommands, kSoundConstants, InitSoundLibrary};

}  // namespace tembrovia
