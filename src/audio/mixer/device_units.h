// Channel volume and pan in the output's units: attenuation in hundredths of a decibel, and
// pan from -10000 (left only) to 10000 (right only), then as linear gains.
#pragma once

namespace tembrovia::audio {

// 0..64 to 0..-10000: 64 gives 0, 32 gives -693, 0 gives -10000.
int VolumeToAttenuation(int volume);
// 0..255 to -10000..10000: 0 gives -10000, 128 gives 0, 255 gives 10000.
int PanToDevicePan(int pan);

struct ChannelGains {
  float left = 1.0f;
  float right = 1.0f;
};
// Both conversions applied: the attenuation to both sides, the pan to the side it turns from.
ChannelGains GainsFor(int volume, int pan);

}  // namespace tembrovia::audio
