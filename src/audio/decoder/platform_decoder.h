// The decoder for sound formats no built-in reader handles (Ogg Vorbis, MP3, FLAC, Opus,
// WAV variants, ...): FFmpeg's demuxers and decoders, reading only through the file layer.
// Frames come out as 16-bit signed little-endian, mono or stereo (more channels are mixed
// down to stereo), at the file's own rate.
//
// The file is given to FFmpeg as a custom I/O context over a FileStream, so linked and
// virtual files decode like files on disk. FFmpeg may open nothing on its own: every nested
// open a container asks for (playlists, references, network URLs) is refused.
#pragma once

#include <memory>

#include "audio/sample/audio_stream.h"
#include "common/error_codes.h"

namespace tembrovia {
class FileStream;
}

namespace tembrovia::audio {

// Null with ERR_OPENSOUND when FFmpeg cannot make a sound of the file.
std::unique_ptr<AudioStream> OpenPlatformDecoder(std::unique_ptr<FileStream> file, ErrorCode& error);

}  // namespace tembrovia::audio
