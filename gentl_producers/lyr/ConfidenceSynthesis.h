#ifndef GENTL_PRODUCERS_LYR_CONFIDENCE_SYNTHESIS_H
#define GENTL_PRODUCERS_LYR_CONFIDENCE_SYNTHESIS_H

// The 8-bit confidence a frame without a confidence channel gets, one byte per pixel,
// from its distance (or else Z) samples and, where there is one, its amplitude: a pixel
// code (0 to 9) stays the code, saturation gives 2, a measured pixel 30 + a / 292 with
// amplitude a, or 255 without an amplitude channel. The loops run in the sample-loop build
// the processor has (SampleLoopBuilds.h).
//
// Samples are read as they lie in memory, without alignment; `amp` is null without an
// amplitude channel. Inputs and outputs never overlap.

#include <cstdint>

namespace GenTLCore
{
namespace Lyr
{

// Z samples below this are pixel codes (-32768 + code), and 32767 marks saturation.
constexpr int16_t Z_LOWEST_VALID = -32758;
constexpr int16_t Z_SATURATED = 32767;

// From `n` 16-bit unsigned distance samples.
void SynthesizeConfidenceFromDistance(const uint8_t* distance, const uint8_t* amp, uint8_t* out, uint64_t n);

// From `n` 16-bit signed Z samples.
void SynthesizeConfidenceFromZ(const uint8_t* z, const uint8_t* amp, uint8_t* out, uint64_t n);

// The distance and amplitude parts (plain copies of `n` samples each) written together
// with the confidence from them, so that the frame's samples are fetched from memory once.
void CopyDistanceAmplitudeWithConfidence(const uint8_t* distance, const uint8_t* amp, uint8_t* distance_out,
                                         uint8_t* amp_out, uint8_t* out, uint64_t n);

} // namespace Lyr
} // namespace GenTLCore

#endif
