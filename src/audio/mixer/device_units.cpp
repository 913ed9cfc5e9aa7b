/*
 * Turns a 0..64 volume and 0..255 pan into hundredths of a decibel, then into left and right
 * linear gains that never exceed 1, since both terms added are at most 0.
 */
#include "audio/mixer/device_units.h"

#include <algorithm>
#include <cmath>

namespace tembrovia::audio {

int VolumeToAttenuation(int volume) {
  const int p = std::clamp(volume, 0, 64) * 100 / 64;
  if (p <= 0) return -10000;
  return int(1000.0 * std::log(double(p) / 100.0));
}

int PanToDevicePan(int pan) {
  pan = std::clamp(pan, 0, 255);
  if (pan == 0) return -10000;
  if (pan == 255) return 10000;
  if (pan == 128) return 0;
  // Floating-point ratios: an integer a / 127 would be 0 for every a below 127.
  if (pan < 127) return int(2000.0 * std::log10(double(pan) / 127.0));
  return int(-2000.0 * std::log10(double(255 - pan) / 128.0));
}

ChannelGains GainsFor(int volume, int pan) {
  const double attenuation = VolumeToAttenuation(volume);
  const double devicePan = PanToDevicePan(pan);
  auto gain = [](double hundredthsDb) {
    return hundredthsDb <= -10000 ? 0.0 : std::pow(10.0, hundredthsDb / 2000.0);
  };
  ChannelGains g;
  // Pan 255 gives devicePan 10000, so left adds -10000, reaches the floor and gets gain 0, while
  // right keeps only the volume term.
  g.left = float(gain(attenuation + std::min(0.0, -devicePan)));
  g.right = float(gain(attenuation + std::min(0.0, devicePan)));
  return g;
}

}  // namespace tembrovia::audio
