#pragma once

#include <cstdint>

namespace qsd {

// Display-point kernels. A record of `sourceCount` samples is spread evenly over `pointCount` points: point i
// sits at sample position i * sourceCount / pointCount, so both cover the same time span.

// Point i takes the sample at or before its position: the reduction when there are at least as many samples
// as points, and the first fill (each sample held until the next) when there are fewer.
void DecimateSamples(const int16_t* source, int32_t sourceCount, int16_t* points, int32_t pointCount);

// More samples than points, peak-detect view: points come in pairs, pair j covering the samples from position
// 2j to position 2j + 2; the pair holds that stretch's minimum and maximum in the order they occur, so a
// narrow spike survives the reduction. An odd last point takes the sample at its position.
void DecimateEnvelope(const int16_t* source, int32_t sourceCount, int16_t* points, int32_t pointCount);

// Fewer samples than points: sin(x)/x interpolation with a Kaiser-windowed sinc kernel of +-16 taps
// (normalised to unit sum at each position, so a constant record stays constant; samples beyond the ends
// repeat the end samples). Points that fall on a sample take it exactly. Results are rounded and clamped to
// int16.
void InterpolateSinc(const int16_t* source, int32_t sourceCount, int16_t* points, int32_t pointCount);

} // namespace qsd
