#pragma once

#include "dsp/DspSampling.h"
#include "dsp/FrequencyValue.h"
#include "dsp/MeasureResult.h"
#include "dsplib/qsd_dsp.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class WDChannel;
struct WDDocument;

// The spectrum windows (window code -> name shown in the spectrum view's caption).
enum : int32_t { kFftHamming = 0, kFftBlackman = 1, kFftRectangle = 2, kFftHanning = 3 };

// The most display points one screen can have: two (a minimum and a maximum) for every pixel column of a
// screen 8192 pixels wide. The geometry fields of a file are 16-bit numbers whose product could ask for two
// billion points; no screen shows more than this, and it keeps the work of a measurement in proportion to
// the record.
constexpr int32_t kMaxDisplayLength = 16384;

// The display points of one screen, 2 x hDivisions x hPointsPerDiv, at most kMaxDisplayLength. A geometry
// that describes no screen (divisions or points per division of 0 or less) has no display points.
int32_t BoundedDisplayLength(int16_t hDivisions, int16_t hPointsPerDiv);

// "Hamming", "Blackman", "Rectangle" or "Hanning"; empty for another code.
std::string FftWindowName(int32_t window);

// The signal-processing facade of the analysis workspace: turns channels into the DSP library's records,
// calls the library (the only caller) and brings the results back into the program's units. It keeps no
// per-channel state: spectra, filtered records and measurements go straight into the caller's containers.
class ALG {
public:
    ALG();
    virtual ~ALG() = default;
    ALG(const ALG&) = default;
    ALG& operator=(const ALG&) = default;

    // After every successful load: the display length (BoundedDisplayLength) and instrument class of the
    // document and, when its first frame has a channel, the sampling of that channel, also handed to the
    // library.
    void Configure(const WDDocument& document);

    // The library's description of a channel. The library only reads a source record's samples, so the
    // channel's codes are passed without a copy.
    static DspWaveInfo MakeWaveInfo(const WDChannel& channel);

    // The spectrum of `source` over n points (n / 2 codes written into `result`, which is resized to n / 2;
    // existing codes are kept, added ones are 0). Returns the frequency step per result code in microhertz;
    // 0 when the library fails (no samples, no sample period) or n / 2 is 0.
    double Spectrum(const WDChannel& source, uint32_t n, int32_t window, int32_t reserved,
                    std::vector<int16_t>& result) const;

    // Filters `source` (type 0 low-pass at the high factor, 1 high-pass at the low factor, 2 band-pass) into
    // `result`, which ends with exactly as many codes as the source.
    void Filter(const WDChannel& source, int32_t type, float highFactor, float lowFactor,
                std::vector<int16_t>& result) const;

    // The library's factor (0..100 scale) of a frequency for the given sampling.
    static float FrequencyToFactor(float samplePeriodUs, int16_t samplesPerPoint,
                                   const FrequencyValue& frequency);

    // The frequency of a factor for the given sampling, auto-ranged along the frequency family.
    static void FactorToFrequency(float samplePeriodUs, int16_t samplesPerPoint, float factor,
                                  FrequencyValue& frequency);

    // Measures `singleParams` on every channel of `sources` (a channel listed twice keeps its first results)
    // and, when exactly two are listed, `dualParams` of the pair, appended to both channels' results. The
    // workspace passes the channel each displayed render channel shows, in display order; null entries are
    // skipped. `results` is cleared first. Returns false when a channel's measurement failed on the way (out
    // of memory); that channel keeps the results collected before the failure.
    bool Measure(const std::vector<const WDChannel*>& sources, MeasureResultMap& results) const;

    // Fills the library's input and scale for `channel`: the raw samples and a screen of `displayLength`
    // display points extracted into `display` (zero-filled before the extraction), which must outlive the
    // library calls that read `input`.
    void PrepareMeasure(const WDChannel& channel, MeasureInput& input, MeasureScale& scale,
                        std::vector<int16_t>& display, int32_t& displayCount) const;

    // The two steps of Measure, for callers that measure many frames the same way (the measurement of every
    // frame): `singleParams` of one channel, and `dualParams` of a pair, appended to `results`. Both may
    // throw std::bad_alloc (Measure catches it); results collected before stay.
    void MeasureOne(const WDChannel& channel, std::vector<MeasureResult>& results) const;
    void MeasurePair(const WDChannel& first, const WDChannel& second,
                     std::vector<MeasureResult>& results) const;

    int32_t DisplayLength() const { return m_displayLength; }
    int32_t DsoKind() const { return m_dsoKind; }
    const DspSampling& Sampling() const { return m_sampling; }
    const std::set<int32_t>& SingleParams() const { return m_singleParams; }
    const std::set<int32_t>& DualParams() const { return m_dualParams; }

private:
    // Reads every code of `codes` (ascending) from the library into `results`.
    static void Collect(const std::set<int32_t>& codes, std::vector<MeasureResult>& results);

    int32_t m_displayLength = 0; // display points of one screen: BoundedDisplayLength of the file
    int32_t m_dsoKind = 0;       // dsoType of the loaded file
    DspSampling m_sampling;
    std::set<int32_t> m_singleParams; // measured on each channel
    std::set<int32_t> m_dualParams;   // measured on a pair of channels
};
