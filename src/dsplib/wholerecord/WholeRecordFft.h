#pragma once

#include <fftw3.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

namespace qsd {

// The amplitude spectrum of a whole record: count / 2 + 1 bins in volts RMS, bin k at k / (count sample
// period). Made by WholeSpectrumTransform, in whose transform buffer it lives.
class WholeSpectrum {
public:
    size_t BinCount() const { return m_bins; }
    // BinCount() amplitudes.
    const float* RmsVolts() const { return m_buffer.get(); }

private:
    friend class WholeSpectrumTransform;
    struct FftwFree {
        void operator()(float* p) const { fftwf_free(p); }
    };
    std::unique_ptr<float, FftwFree> m_buffer; // 2 (count / 2 + 1) floats, the transform's in-place buffer
    size_t m_length = 0;                       // the record length the buffer was made for
    size_t m_bins = 0;
};

// Whole-record spectra for records far longer than the view's 1024 points: one single-precision
// real-to-complex FFTW transform as long as the record (FFTW plans every length, not only powers of two),
// done in place in the result's buffer of N + 2 floats, which then holds the amplitudes. Windows and
// amplitude scaling are those of the view's spectrum: the periodic window over the N samples, and amplitudes
// in volts RMS, so that a sine centred on a bin reads its RMS value there: bin k of 0 < k < N / 2 is
// sqrt 2 |X_k| / sum(w), bin 0 (and bin N / 2 of an even N, the alternating sequence, whose RMS value is its
// amplitude) is |X_k| / sum(w).
//
// Planning a length costs about as much as transforming it once, so the plan of the last length is kept
// for the next record of that length. One object serves one thread at a time; threads with objects of
// their own may transform side by side (FFTW's planner is made thread-safe before the first plan).
class WholeSpectrumTransform {
public:
    // Longest record: FFTW takes an int length.
    static constexpr size_t kMaxLength = static_cast<size_t>(std::numeric_limits<int>::max()) - 1;

    WholeSpectrumTransform() = default;
    WholeSpectrumTransform(const WholeSpectrumTransform&) = delete;
    WholeSpectrumTransform& operator=(const WholeSpectrumTransform&) = delete;

    // Transforms `count` codes taken relative to `zeroCode`, scaled by `voltsPerCode`, with the window
    // `window` (QSD_WINDOW_*), into `result` (whose buffer is reused when it has the length already). False,
    // and a result without bins, when there are no codes, the record is longer than kMaxLength, volts per
    // code or the zero code is not finite (or volts per code not positive), the window is unknown, or the
    // buffer or the plan cannot be had.
    bool Compute(const int16_t* codes, size_t count, double zeroCode, double voltsPerCode, int32_t window,
                 WholeSpectrum& result);

private:
    struct PlanDestroy {
        void operator()(fftwf_plan plan) const { fftwf_destroy_plan(plan); }
    };
    std::unique_ptr<std::remove_pointer_t<fftwf_plan>, PlanDestroy> m_plan;
    size_t m_length = 0; // of m_plan
};

} // namespace qsd
