// The commands of the "sound" library.
#pragma once

#include "vm/api.h"

namespace tembrovia {

// The sample commands, in alphabetical order. They work on the #SAMPLE objects in SoundData's
// samples list and play them through that list's shared SoundOutput.
int CmdCopySample(VMState* state);
int CmdCreateSample(VMState* state);
int CmdFreeSample(VMState* state);
int CmdGetSampleData(VMState* state);
int CmdInsertSample(VMState* state);
int CmdIsSample(VMState* state);
int CmdIsSamplePlaying(VMState* state);
int CmdIsSound(VMState* state);
int CmdLoadSample(VMState* state);
int CmdMixSample(VMState* state);
int CmdPlaySample(VMState* state);
int CmdSaveSample(VMState* state);
int CmdSetMasterVolume(VMState* state);
int CmdSetPanning(VMState* state);
int CmdSetPitch(VMState* state);
int CmdSetVolume(VMState* state);
int CmdStopSample(VMState* state);
int CmdWaitSampleEnd(VMState* state);

// The music commands, for the #MUSIC objects in SoundData's music list, of which at most one plays
// and one is paused at a time. CreateMusic makes a custom stream that FillMusicBuffer supplies
// with blocks. WaitSongPosition and WaitPatternPosition, like WaitSampleEnd, wait through
// WaitWhile.
int CmdCloseMusic(VMState* state);
int CmdCreateMusic(VMState* state);
int CmdFillMusicBuffer(VMState* state);
int CmdGetPatternPosition(VMState* state);
int CmdGetSongPosition(VMState* state);
int CmdIsMusic(VMState* state);
int CmdIsMusicPlaying(VMState* state);
int CmdOpenMusic(VMState* state);
int CmdPauseMusic(VMState* state);
int CmdPlayMusic(VMState* state);
int CmdPlaySubsong(VMState* state);
int CmdResumeMusic(VMState* state);
int CmdSeekMusic(VMState* state);
int CmdSetMusicVolume(VMState* state);
int CmdStopMusic(VMState* state);
int CmdWaitPatternPosition(VMState* state);
int CmdWaitSongPosition(VMState* state);

}  // namespace tembrovia
