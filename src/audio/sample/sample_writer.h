// Writing samples to files. The file is written under a temporary name beside the target and
// renamed over it only when every byte is out, so a failed write leaves an existing file
// as it was.
#pragma once

#include <string_view>
#include <vector>

#include "audio/sample/audio_format.h"
#include "common/error_codes.h"

namespace tembrovia::audio {

// RIFF WAVE, the layout byte for byte: data padded with zeros to a multiple of 4, the RIFF
// size counting the padding, the data size not. Signed 8-bit and big-endian data is made
// canonical on the way.
std::vector<uint8_t> EncodeWave(const SampleBuffer& sample);
// IFF 8SVX (8-bit) or 16SV (16-bit): stereo as a CHAN chunk of 6 and the channels one after
// the other in the body.
std::vector<uint8_t> EncodeIff(const SampleBuffer& sample);

// ERR_WRITEFILE when the file cannot be created (or names a virtual file), ERR_WRITE for a
// short write or a failed rename.
ErrorCode WriteFileReplacing(std::string_view name, const std::vector<uint8_t>& bytes);

}  // namespace tembrovia::audio
