#include "ConfidenceSynthesis.h"

#include "SampleLoopBuilds.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

#if LYR_HAS_WIDE_BUILDS
#include <immintrin.h>
#endif

namespace GenTLCore
{
namespace Lyr
{
namespace
{
constexpr uint16_t DISTANCE_SATURATED = 0xFFFF;
constexpr uint16_t DISTANCE_HIGHEST_CODE = 9;
constexpr uint8_t CONFIDENCE_SATURATED = 2;
constexpr uint8_t CONFIDENCE_NO_AMPLITUDE = 255;

// 30 + a / 292 for amplitude a, the confidence of a measured pixel. The division is
// a 16-bit multiply-high and a shift (exact for every 16-bit a), which vectorises where
// a 32-bit division by a constant does not.
constexpr uint16_t BY_292_FACTOR = 57457;
constexpr int BY_292_SHIFT = 8;
constexpr uint8_t MEASURED_BASE = 30;

LYR_SAMPLE_LOOP uint16_t AmplitudeConfidence(uint16_t a)
{
    const uint16_t high = static_cast<uint16_t>((uint32_t(a) * BY_292_FACTOR) >> 16);
    return static_cast<uint16_t>(MEASURED_BASE + (high >> BY_292_SHIFT));
}

// The loops come in two forms, with and without an amplitude channel, so that the
// choice is made once per frame and not per pixel. Each is branch-free (selects, no
// per-pixel tests), so that the compiler vectorises it in every build.
struct DistanceConfidenceLoop
{
    static LYR_SAMPLE_LOOP uint8_t Pixel(uint16_t d, uint16_t measured)
    {
        const uint16_t coded = d == DISTANCE_SATURATED ? uint16_t(CONFIDENCE_SATURATED) : measured;
        return static_cast<uint8_t>(d <= DISTANCE_HIGHEST_CODE ? d : coded);
    }
    static LYR_SAMPLE_LOOP void Run(const uint8_t* __restrict in, const uint8_t* __restrict amp,
                                    uint8_t* __restrict out, uint64_t n)
    {
        if (amp != nullptr)
            for (uint64_t i = 0; i < n; ++i)
                out[i] =
                    Pixel(LoadSample<uint16_t>(in + 2 * i), AmplitudeConfidence(LoadSample<uint16_t>(amp + 2 * i)));
        else
            for (uint64_t i = 0; i < n; ++i)
                out[i] = Pixel(LoadSample<uint16_t>(in + 2 * i), CONFIDENCE_NO_AMPLITUDE);
    }
};

struct ZConfidenceLoop
{
    static LYR_SAMPLE_LOOP uint8_t Pixel(int16_t z, uint16_t measured)
    {
        const uint16_t coded = z == Z_SATURATED ? uint16_t(CONFIDENCE_SATURATED) : measured;
        // The pixel codes -32768 + c are c once the sign bit is dropped.
        const uint16_t code = static_cast<uint16_t>(static_cast<uint16_t>(z) ^ 0x8000u);
        return static_cast<uint8_t>(z < Z_LOWEST_VALID ? code : coded);
    }
    static LYR_SAMPLE_LOOP void Run(const uint8_t* __restrict in, const uint8_t* __restrict amp,
                                    uint8_t* __restrict out, uint64_t n)
    {
        if (amp != nullptr)
            for (uint64_t i = 0; i < n; ++i)
                out[i] = Pixel(LoadSample<int16_t>(in + 2 * i), AmplitudeConfidence(LoadSample<uint16_t>(amp + 2 * i)));
        else
            for (uint64_t i = 0; i < n; ++i)
                out[i] = Pixel(LoadSample<int16_t>(in + 2 * i), CONFIDENCE_NO_AMPLITUDE);
    }
};

// Without the wide builds: block by block, the copy followed by the confidence of its
// pixels, which then reads the samples from the nearest cache. (As one loop the compiler
// splits the copies off again.)
constexpr uint64_t PIXELS_PER_BLOCK = 2048;

void CopyWithConfidenceInBlocks(const uint8_t* distance, const uint8_t* amp, uint8_t* distance_out, uint8_t* amp_out,
                                uint8_t* out, uint64_t n)
{
    for (uint64_t i = 0; i < n; i += PIXELS_PER_BLOCK)
    {
        const uint64_t block = std::min(PIXELS_PER_BLOCK, n - i);
        std::memcpy(distance_out + 2 * i, distance + 2 * i, 2 * block);
        std::memcpy(amp_out + 2 * i, amp + 2 * i, 2 * block);
        SampleLoopBuildsDetail::RunBaseline<DistanceConfidenceLoop>(distance + 2 * i, amp + 2 * i, out + i, block);
    }
}

// What a confidence is made from. Flipping the sign bit turns Z's pixel codes
// (-32768 + c) into c and its saturation (32767) into 0xFFFF: the distance's, so that the
// wide builds have one form for both.
struct FromDistance
{
    static constexpr uint16_t FLIP = 0;
    using Scalar = DistanceConfidenceLoop;
};

struct FromZ
{
    static constexpr uint16_t FLIP = 0x8000;
    using Scalar = ZConfidenceLoop;
};

#if LYR_HAS_WIDE_BUILDS
// The wide builds take the confidence as the compiler does not, with a third of the
// instructions of its select by select. The signed byte pack of the distance samples
// keeps 0 to 127, turns 128 to 0x7FFF into 127 and 0x8000 to 0xFFFF (negative as signed)
// into 0x80 to 0xFF; one more, wrapping, makes the key: saturation 0, the codes 0 to 9
// 1 to 10, every other sample 11 to 128 or 0x81 to 0xFF. Adding 117 with unsigned
// saturation leaves bit 7 clear for exactly the eleven coded keys (117 to 127): the byte
// shuffle looks their confidence up by the low four bits (5 to 15), and the blend takes
// the measured confidence wherever bit 7 is set.
constexpr char CODE_INDEX_OFFSET = 117;
#define LYR_CONFIDENCE_CODES 0, 0, 0, 0, 0, CONFIDENCE_SATURATED, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9

LYR_V2_BUILD LYR_SAMPLE_LOOP __m128i Load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

LYR_V2_BUILD LYR_SAMPLE_LOOP void Store16(uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The measured confidence of 16 pixels: amplitude samples 0-7 in a0, 8-15 in a1.
LYR_V2_BUILD LYR_SAMPLE_LOOP __m128i MeasuredOf16(__m128i a0, __m128i a1)
{
    const __m128i by_292 = _mm_set1_epi16(static_cast<int16_t>(BY_292_FACTOR));
    const __m128i m0 = _mm_srli_epi16(_mm_mulhi_epu16(a0, by_292), BY_292_SHIFT);
    const __m128i m1 = _mm_srli_epi16(_mm_mulhi_epu16(a1, by_292), BY_292_SHIFT);
    return _mm_add_epi8(_mm_packus_epi16(m0, m1), _mm_set1_epi8(MEASURED_BASE));
}

// The confidence of 16 pixels: distance samples 0-7 in d0, 8-15 in d1.
LYR_V2_BUILD LYR_SAMPLE_LOOP __m128i ConfidenceOf16(__m128i d0, __m128i d1, __m128i measured)
{
    const __m128i keys = _mm_add_epi8(_mm_packs_epi16(d0, d1), _mm_set1_epi8(1));
    const __m128i index = _mm_adds_epu8(keys, _mm_set1_epi8(CODE_INDEX_OFFSET));
    const __m128i codes = _mm_setr_epi8(LYR_CONFIDENCE_CODES);
    return _mm_blendv_epi8(_mm_shuffle_epi8(codes, index), measured, index);
}

LYR_AVX2_BUILD LYR_SAMPLE_LOOP __m256i Load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

LYR_AVX2_BUILD LYR_SAMPLE_LOOP void Store32(uint8_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// As above, 32 pixels: samples 0-15 in the first vector, 16-31 in the second. The packs
// interleave the two vectors lane by lane; everything after them is byte by byte.
LYR_AVX2_BUILD LYR_SAMPLE_LOOP __m256i MeasuredOf32(__m256i a0, __m256i a1)
{
    const __m256i by_292 = _mm256_set1_epi16(static_cast<int16_t>(BY_292_FACTOR));
    const __m256i m0 = _mm256_srli_epi16(_mm256_mulhi_epu16(a0, by_292), BY_292_SHIFT);
    const __m256i m1 = _mm256_srli_epi16(_mm256_mulhi_epu16(a1, by_292), BY_292_SHIFT);
    return _mm256_add_epi8(_mm256_packus_epi16(m0, m1), _mm256_set1_epi8(MEASURED_BASE));
}

LYR_AVX2_BUILD LYR_SAMPLE_LOOP __m256i ConfidenceOf32(__m256i d0, __m256i d1, __m256i measured)
{
    const __m256i keys = _mm256_add_epi8(_mm256_packs_epi16(d0, d1), _mm256_set1_epi8(1));
    const __m256i index = _mm256_adds_epu8(keys, _mm256_set1_epi8(CODE_INDEX_OFFSET));
    const __m256i codes = _mm256_setr_epi8(LYR_CONFIDENCE_CODES, LYR_CONFIDENCE_CODES);
    const __m256i result = _mm256_blendv_epi8(_mm256_shuffle_epi8(codes, index), measured, index);
    // The packs' interleave undone once, here.
    constexpr int IN_ORDER = 0xD8;
    return _mm256_permute4x64_epi64(result, IN_ORDER);
}
#undef LYR_CONFIDENCE_CODES

// A pass of its own over the range (and amplitude) samples.
template <class Source, bool with_amplitude>
LYR_V2_BUILD void ConfidencePassV2(const uint8_t* in, const uint8_t* amp, uint8_t* out, uint64_t n)
{
    const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(Source::FLIP));
    const uint64_t wide_end = n - n % 16;
    for (uint64_t i = 0; i < wide_end; i += 16)
    {
        const __m128i d0 = _mm_xor_si128(Load16(in + 2 * i), flip);
        const __m128i d1 = _mm_xor_si128(Load16(in + 2 * i + 16), flip);
        const __m128i measured = with_amplitude ? MeasuredOf16(Load16(amp + 2 * i), Load16(amp + 2 * i + 16))
                                                : _mm_set1_epi8(static_cast<char>(CONFIDENCE_NO_AMPLITUDE));
        Store16(out + i, ConfidenceOf16(d0, d1, measured));
    }
    Source::Scalar::Run(in + 2 * wide_end, with_amplitude ? amp + 2 * wide_end : nullptr, out + wide_end, n - wide_end);
}

template <class Source, bool with_amplitude>
LYR_AVX2_BUILD void ConfidencePassAvx2(const uint8_t* in, const uint8_t* amp, uint8_t* out, uint64_t n)
{
    const __m256i flip = _mm256_set1_epi16(static_cast<int16_t>(Source::FLIP));
    const uint64_t wide_end = n - n % 32;
    for (uint64_t i = 0; i < wide_end; i += 32)
    {
        const __m256i d0 = _mm256_xor_si256(Load32(in + 2 * i), flip);
        const __m256i d1 = _mm256_xor_si256(Load32(in + 2 * i + 32), flip);
        const __m256i measured = with_amplitude ? MeasuredOf32(Load32(amp + 2 * i), Load32(amp + 2 * i + 32))
                                                : _mm256_set1_epi8(static_cast<char>(CONFIDENCE_NO_AMPLITUDE));
        Store32(out + i, ConfidenceOf32(d0, d1, measured));
    }
    Source::Scalar::Run(in + 2 * wide_end, with_amplitude ? amp + 2 * wide_end : nullptr, out + wide_end, n - wide_end);
}

// The copies and the confidence in one pass, each sample loaded once: what a frame
// larger than the second-level cache needs, where a second pass would fetch both channels
// from memory again.
LYR_V2_BUILD void CopyWithConfidenceV2(const uint8_t* distance, const uint8_t* amp, uint8_t* distance_out,
                                       uint8_t* amp_out, uint8_t* out, uint64_t n)
{
    const uint64_t wide_end = n - n % 16;
    for (uint64_t i = 0; i < wide_end; i += 16)
    {
        const __m128i d0 = Load16(distance + 2 * i);
        const __m128i d1 = Load16(distance + 2 * i + 16);
        const __m128i a0 = Load16(amp + 2 * i);
        const __m128i a1 = Load16(amp + 2 * i + 16);
        Store16(distance_out + 2 * i, d0);
        Store16(distance_out + 2 * i + 16, d1);
        Store16(amp_out + 2 * i, a0);
        Store16(amp_out + 2 * i + 16, a1);
        Store16(out + i, ConfidenceOf16(d0, d1, MeasuredOf16(a0, a1)));
    }
    const uint64_t rest = n - wide_end;
    std::memcpy(distance_out + 2 * wide_end, distance + 2 * wide_end, 2 * rest);
    std::memcpy(amp_out + 2 * wide_end, amp + 2 * wide_end, 2 * rest);
    DistanceConfidenceLoop::Run(distance + 2 * wide_end, amp + 2 * wide_end, out + wide_end, rest);
}

LYR_AVX2_BUILD void CopyWithConfidenceAvx2(const uint8_t* distance, const uint8_t* amp, uint8_t* distance_out,
                                           uint8_t* amp_out, uint8_t* out, uint64_t n)
{
    const uint64_t wide_end = n - n % 32;
    for (uint64_t i = 0; i < wide_end; i += 32)
    {
        const __m256i d0 = Load32(distance + 2 * i);
        const __m256i d1 = Load32(distance + 2 * i + 32);
        const __m256i a0 = Load32(amp + 2 * i);
        const __m256i a1 = Load32(amp + 2 * i + 32);
        Store32(distance_out + 2 * i, d0);
        Store32(distance_out + 2 * i + 32, d1);
        Store32(amp_out + 2 * i, a0);
        Store32(amp_out + 2 * i + 32, a1);
        Store32(out + i, ConfidenceOf32(d0, d1, MeasuredOf32(a0, a1)));
    }
    const uint64_t rest = n - wide_end;
    std::memcpy(distance_out + 2 * wide_end, distance + 2 * wide_end, 2 * rest);
    std::memcpy(amp_out + 2 * wide_end, amp + 2 * wide_end, 2 * rest);
    DistanceConfidenceLoop::Run(distance + 2 * wide_end, amp + 2 * wide_end, out + wide_end, rest);
}

// Whether all the conversion of `n` pixels touches (4 bytes read and 5 written a pixel)
// fits the second-level cache. Then the C library's copy (a string move, which writes
// whole cache lines) and a second pass over the samples, still in that cache, beat one
// pass of vector stores; beyond it the second pass would fetch the samples again.
constexpr uint64_t BYTES_TOUCHED_PER_PIXEL = 9;
constexpr long SECOND_LEVEL_CACHE_UNKNOWN = 256 * 1024;

bool FitsSecondLevelCache(uint64_t n)
{
    static const uint64_t cache_bytes = [] {
        long bytes = 0;
#ifdef _SC_LEVEL2_CACHE_SIZE
        bytes = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
        return static_cast<uint64_t>(bytes > 0 ? bytes : SECOND_LEVEL_CACHE_UNKNOWN);
    }();
    return n <= cache_bytes / BYTES_TOUCHED_PER_PIXEL;
}
#endif

template <class Source>
void SynthesizeConfidence(const uint8_t* in, const uint8_t* amp, uint8_t* out, uint64_t n)
{
#if LYR_HAS_WIDE_BUILDS
    switch (CurrentSampleLoopBuild())
    {
    case SampleLoopBuild::Avx2:
        if (amp != nullptr)
            return ConfidencePassAvx2<Source, true>(in, amp, out, n);
        return ConfidencePassAvx2<Source, false>(in, nullptr, out, n);
    case SampleLoopBuild::X86_64_V2:
        if (amp != nullptr)
            return ConfidencePassV2<Source, true>(in, amp, out, n);
        return ConfidencePassV2<Source, false>(in, nullptr, out, n);
    case SampleLoopBuild::Baseline: break;
    }
#endif
    SampleLoopBuildsDetail::RunBaseline<typename Source::Scalar>(in, amp, out, n);
}
} // namespace

void SynthesizeConfidenceFromDistance(const uint8_t* distance, const uint8_t* amp, uint8_t* out, uint64_t n)
{
    SynthesizeConfidence<FromDistance>(distance, amp, out, n);
}

void SynthesizeConfidenceFromZ(const uint8_t* z, const uint8_t* amp, uint8_t* out, uint64_t n)
{
    SynthesizeConfidence<FromZ>(z, amp, out, n);
}

void CopyDistanceAmplitudeWithConfidence(const uint8_t* distance, const uint8_t* amp, uint8_t* distance_out,
                                         uint8_t* amp_out, uint8_t* out, uint64_t n)
{
#if LYR_HAS_WIDE_BUILDS
    switch (CurrentSampleLoopBuild())
    {
    case SampleLoopBuild::Avx2:
        if (!FitsSecondLevelCache(n))
            return CopyWithConfidenceAvx2(distance, amp, distance_out, amp_out, out, n);
        std::memcpy(distance_out, distance, 2 * n);
        std::memcpy(amp_out, amp, 2 * n);
        return ConfidencePassAvx2<FromDistance, true>(distance, amp, out, n);
    case SampleLoopBuild::X86_64_V2:
        // A confidence pass of its own costs 16-byte vectors more than the cache saves.
        return CopyWithConfidenceV2(distance, amp, distance_out, amp_out, out, n);
    case SampleLoopBuild::Baseline: break;
    }
#endif
    CopyWithConfidenceInBlocks(distance, amp, distance_out, amp_out, out, n);
}

} // namespace Lyr
} // namespace GenTLCore
