#pragma once

#include "wavegen/GwfWriter.h"

#include <cstdint>
#include <string>

namespace wavegen {

// Realistic recordings: a waveform file (kind 1) of `frames` frames of two channels with 1400 codes each
// (a 10X sine and a square wave, advancing per frame), and an image file (kind 2) of the same signals drawn
// as screen pictures with 28 skipped rows (none for the model "KQM5100RX").
GwfDescription SampleGwfWaveformDescription(int frames);
GwfDescription SampleGwfImageDescription(int frames, const std::string& model, uint8_t paletteFormat);
std::string SampleGwfBytes();      // the waveform sample, 4 frames
std::string SampleGwfImageBytes(); // the image sample, 3 frames

} // namespace wavegen
