// What the music commands share: the playing music, starting and taking a music off its
// channel, and the "FillMusicBuffer" calls of custom streams.
#pragma once

#include <cstdint>

#include "lib/event/event_data.h"
#include "lib/sound/sound_data.h"

namespace tembrovia {

// The playing music, or null once its channel has ended (the music is then stopped).
MusicObject* Playing(SoundData& sound);
// Takes the music off its channel; `rewind` starts it over next time (stop), else it keeps
// its place (pause).
void TakeOff(SoundData& sound, MusicObject& m, bool rewind);
// Stops the playing music and plays this one from its place.
ErrorCode Start(SoundData& sound, MusicObject& m, uint32_t times);

// Calls the "FillMusicBuffer" handler for a custom music with the in-callback flag set.
// `closed` tells that the callback freed the music (it must not be touched then). False
// when no handler is installed.
bool AskForMusicData(VMState* state, MusicObject& m, uint64_t frames, DispatchOutcome& outcome,
                     ErrorCode& error, bool* closed = nullptr);
// The dispatcher's music-stream source (SetMusicStreamSource).
bool MusicStreamWantsData(VMState* state, DispatchOutcome& outcome, ErrorCode& error);

}  // namespace tembrovia
