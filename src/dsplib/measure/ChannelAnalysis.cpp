#include "dsplib/measure/ChannelAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace qsd {
namespace {

constexpr int32_t kCodeCount = 65536;

// Counters per code in the survey: consecutive samples go to different counters, so that the increments of
// a slow signal, whose neighbouring samples share a code, do not wait for one another.
constexpr int32_t kLanes = 4;

// Samples per block of the survey: the walk skips a block whose range crosses no reference level.
constexpr int32_t kBlock = 64;

// A state level replaces the extreme only when its mode holds at least this many times the samples of the
// extreme bin; below that the half has no flat level worth the name (sine, triangle) and Top = Max.
constexpr double kModeToExtremeRatio = 5.0;

constexpr double kLowFraction = 0.1;
constexpr double kMidFraction = 0.5;
constexpr double kHighFraction = 0.9;

// Counts per code between the record's extremes.
struct Histogram {
    std::vector<uint32_t> counts; // counts[code - minCode]
    int32_t minCode = 0;
    int32_t maxCode = 0;

    uint32_t Count(int32_t code) const { return counts[static_cast<size_t>(code - minCode)]; }
};

// The smallest and largest code of one block of samples.
struct BlockRange {
    int16_t lo;
    int16_t hi;
};

// What the one pass over the samples gathers.
struct Survey {
    Histogram histogram;
    std::vector<BlockRange> blocks; // block b holds samples [b kBlock, (b + 1) kBlock)
};

// Counts `n` samples from `p` into the lanes and returns their range. Called with n = kBlock for every whole
// block, so that after inlining both loops have a fixed length: the range is a reduction the compiler
// vectorises, the counting runs from the first level of cache.
inline BlockRange SurveyBlock(const int16_t* p, int32_t n, uint32_t* lanes) {
    int16_t lo = p[0];
    int16_t hi = p[0];
    for (int32_t k = 0; k < n; ++k) {
        const int16_t c = p[k];
        lo = c < lo ? c : lo;
        hi = c > hi ? c : hi;
    }
    // A code indexes its lane's table as the 16-bit pattern it is: one load and one increment per sample.
    uint32_t* lane0 = lanes;
    uint32_t* lane1 = lanes + kCodeCount;
    uint32_t* lane2 = lanes + 2 * kCodeCount;
    uint32_t* lane3 = lanes + 3 * kCodeCount;
    int32_t k = 0;
    for (; k + kLanes <= n; k += kLanes) {
        ++lane0[static_cast<uint16_t>(p[k])];
        ++lane1[static_cast<uint16_t>(p[k + 1])];
        ++lane2[static_cast<uint16_t>(p[k + 2])];
        ++lane3[static_cast<uint16_t>(p[k + 3])];
    }
    for (; k < n; ++k) {
        ++lane0[static_cast<uint16_t>(p[k])];
    }
    return {lo, hi};
}

// The survey's counters: kLanes tables of kCodeCount counters, one after the other, each indexed by a code's
// 16-bit pattern, all 0 between surveys. Each thread keeps its own (1 MB, made on its first survey): zeroing
// 1 MB for every record would cost more than counting a record of a few thousand samples, and the
// measurement of every frame of a recording surveys tens of thousands of them on several threads. A survey
// gives back only the counters of the codes it met.
class LaneCounters {
public:
    uint32_t* Counters() {
        if (m_counts.empty()) {
            m_counts.assign(static_cast<size_t>(kCodeCount) * kLanes, 0);
        }
        return m_counts.data();
    }
    // Zeroes the counters of the codes lo..hi in every lane.
    void Clear(int32_t lo, int32_t hi) {
        for (int32_t lane = 0; lane < kLanes; ++lane) {
            uint32_t* table = m_counts.data() + static_cast<size_t>(lane) * kCodeCount;
            for (int32_t c = lo; c <= hi; ++c) {
                table[static_cast<uint16_t>(c)] = 0;
            }
        }
    }

private:
    std::vector<uint32_t> m_counts;
};

LaneCounters& ThreadLaneCounters() {
    thread_local LaneCounters counters;
    return counters;
}

// Gives the counters of lo..hi back when it goes, also when the histogram cannot be made.
class LaneRelease {
public:
    LaneRelease(LaneCounters& counters, int32_t lo, int32_t hi) : m_counters(counters), m_lo(lo), m_hi(hi) {}
    ~LaneRelease() { m_counters.Clear(m_lo, m_hi); }
    LaneRelease(const LaneRelease&) = delete;
    LaneRelease& operator=(const LaneRelease&) = delete;

private:
    LaneCounters& m_counters;
    int32_t m_lo;
    int32_t m_hi;
};

// The one pass over the samples: the histogram and the range of every block.
Survey TakeSurvey(const int16_t* codes, int32_t count) {
    Survey survey;
    const auto blockCount = static_cast<size_t>((count + kBlock - 1) / kBlock);
    survey.blocks.resize(blockCount);
    LaneCounters& counters = ThreadLaneCounters();
    uint32_t* lanes = counters.Counters();
    int32_t lo = codes[0];
    int32_t hi = codes[0];
    for (size_t b = 0; b < blockCount; ++b) {
        const int32_t start = static_cast<int32_t>(b) * kBlock;
        const int32_t n = std::min(kBlock, count - start);
        const BlockRange range =
            n == kBlock ? SurveyBlock(codes + start, kBlock, lanes) : SurveyBlock(codes + start, n, lanes);
        survey.blocks[b] = range;
        lo = std::min<int32_t>(lo, range.lo);
        hi = std::max<int32_t>(hi, range.hi);
    }
    const LaneRelease release(counters, lo, hi);
    Histogram& h = survey.histogram;
    h.minCode = lo;
    h.maxCode = hi;
    h.counts.resize(static_cast<size_t>(static_cast<int64_t>(hi) - lo + 1));
    for (int32_t c = lo; c <= hi; ++c) {
        const auto pattern = static_cast<uint16_t>(c);
        h.counts[static_cast<size_t>(c - lo)] = lanes[pattern] + lanes[kCodeCount + pattern] +
                                                lanes[2 * kCodeCount + pattern] +
                                                lanes[3 * kCodeCount + pattern];
    }
    return survey;
}

// The state level (in codes) of the half [from, to] of the histogram whose extreme bin is `extreme` (`to` for
// the top half, `from` for the bottom half). The mode is searched from the extreme inward so that ties go to
// the bin nearer the extreme.
double StateLevel(const Histogram& h, int32_t from, int32_t to, int32_t extreme) {
    const int32_t step = extreme == to ? -1 : 1;
    int32_t mode = extreme;
    uint32_t modeCount = h.Count(extreme);
    for (int32_t c = extreme + step; c >= from && c <= to; c += step) {
        if (h.Count(c) > modeCount) {
            modeCount = h.Count(c);
            mode = c;
        }
    }
    if (static_cast<double>(modeCount) < kModeToExtremeRatio * static_cast<double>(h.Count(extreme))) {
        return extreme;
    }
    double weighted = 0.0;
    double samples = 0.0;
    for (int32_t c = std::max(from, mode - 1); c <= std::min(to, mode + 1); ++c) {
        weighted += static_cast<double>(h.Count(c)) * c;
        samples += h.Count(c);
    }
    return weighted / samples;
}

struct Levels {
    double low = 0.0;
    double mid = 0.0;
    double high = 0.0;
};

// The 50 % instant of one complete transition, in samples from the start of the record.
struct EdgeCrossing {
    double index = 0.0;
    bool rising = false;
};

// What the parameters need of the complete transitions, kept as they arrive: their number, the first three
// and the last two, the sums of the widths from each to the next by polarity, the first of each polarity and,
// against a pair reference, the nearest of each polarity to the reference's.
class EdgeSummary {
public:
    EdgeSummary(const PairReference* reference, double secondsPerSample)
        : m_reference(reference), m_secondsPerSample(secondsPerSample) {}

    void Add(const EdgeCrossing& edge) {
        if (m_count > 0) {
            // The width from the previous transition to this one, which the previous one's polarity names.
            const double width = edge.index - m_last.index;
            if (m_last.rising) {
                m_positive += width;
                ++m_positiveCount;
            } else {
                m_negative += width;
                ++m_negativeCount;
            }
        }
        if (m_count < static_cast<int64_t>(m_first.size())) {
            m_first[static_cast<size_t>(m_count)] = edge;
        }
        m_beforeLast = m_last;
        m_last = edge;
        ++m_count;
        double& first = edge.rising ? m_firstRising : m_firstFalling;
        if (std::isnan(first)) {
            first = edge.index;
        }
        if (m_reference != nullptr) {
            // The delay from the reference's first crossing of this polarity; the nearest one stays, the
            // earlier one on a tie.
            const double target = edge.rising ? m_reference->firstRising : m_reference->firstFalling;
            double& best = edge.rising ? m_riseDelay : m_fallDelay;
            if (!std::isnan(target)) {
                const double delay = edge.index * m_secondsPerSample - target;
                if (std::isnan(best) || std::fabs(delay) < std::fabs(best)) {
                    best = delay;
                }
            }
        }
    }

    int64_t Count() const { return m_count; }
    // The j-th transition, j < 3 and j < Count().
    const EdgeCrossing& First(size_t j) const { return m_first[j]; }
    const EdgeCrossing& Last() const { return m_last; }
    const EdgeCrossing& BeforeLast() const { return m_beforeLast; }
    double PositiveWidths() const { return m_positive; }
    int64_t PositiveCount() const { return m_positiveCount; }
    double NegativeWidths() const { return m_negative; }
    int64_t NegativeCount() const { return m_negativeCount; }
    double FirstRising() const { return m_firstRising; } // samples; NaN when none
    double FirstFalling() const { return m_firstFalling; }
    double RiseDelay() const { return m_riseDelay; } // seconds; NaN when none
    double FallDelay() const { return m_fallDelay; }

private:
    const PairReference* m_reference;
    double m_secondsPerSample;
    int64_t m_count = 0;
    std::array<EdgeCrossing, 3> m_first{};
    EdgeCrossing m_beforeLast{};
    EdgeCrossing m_last{};
    double m_positive = 0.0;
    int64_t m_positiveCount = 0;
    double m_negative = 0.0;
    int64_t m_negativeCount = 0;
    double m_firstRising = std::numeric_limits<double>::quiet_NaN();
    double m_firstFalling = std::numeric_limits<double>::quiet_NaN();
    double m_riseDelay = std::numeric_limits<double>::quiet_NaN();
    double m_fallDelay = std::numeric_limits<double>::quiet_NaN();
};

// The reference levels as the codes they begin at: a code c is at or above a level L when c >= ceil(L). The
// levels lie between VBase and VTop, inside the record's codes, so their codes fit int16.
struct Thresholds {
    int16_t low, mid, high;

    int16_t BandOf(int16_t c) const {
        return static_cast<int16_t>((c >= low ? 1 : 0) + (c >= mid ? 1 : 0) + (c >= high ? 1 : 0));
    }
};

// Change marks tested at once by the walk: four int16 marks in 64 bits.
constexpr int32_t kChangeWord = 4;

// changes[k] nonzero where the step from previous[k] to p[k] changes band, for k < n. With previous = p - 1
// every band is taken twice instead of stored and read back at an offset, which the processor could not
// forward from the stores. Called with n = kBlock for whole blocks: a fixed-length loop of comparisons that
// the compiler vectorises.
inline void MarkChanges(const int16_t* p, const int16_t* previous, int32_t n, const Thresholds& t,
                        int16_t* changes) {
    for (int32_t k = 0; k < n; ++k) {
        changes[k] = static_cast<int16_t>(t.BandOf(p[k]) ^ t.BandOf(previous[k]));
    }
}

// The sums of the complete transitions' 10-90 % durations (in samples).
struct Transitions {
    double riseSum = 0.0;
    int64_t riseCount = 0;
    double fallSum = 0.0;
    int64_t fallCount = 0;
};

// The instant, in samples, at which the straight line from sample i - 1 (value a) to sample i (value b)
// reaches `level`.
double Crossing(int32_t i, double a, double b, double level) {
    return (i - 1) + (level - a) / (b - a);
}

// Walks the record once. A rising transition starts at the last upward crossing of the low level while the
// signal is low (below it) and completes at the upward crossing of the high level; its 50 % instant is the
// last upward mid-level crossing in between. Falling transitions mirror this. Between the two levels the
// state does not change, which is the hysteresis; a record that starts between them waits for the first level
// it reaches before any transition can complete.
Transitions FindTransitions(const int16_t* codes, int32_t count, const std::vector<BlockRange>& blocks,
                            const Levels& lv, EdgeSummary& edges) {
    enum class State { Unknown, Low, High };
    // For an integer code c and a level L, c < L exactly when c < ceil(L): the walk compares integers and
    // only a crossing is computed in double.
    const int32_t low = static_cast<int32_t>(std::ceil(lv.low));
    const int32_t mid = static_cast<int32_t>(std::ceil(lv.mid));
    const int32_t high = static_cast<int32_t>(std::ceil(lv.high));
    Transitions out;
    State state = codes[0] < low ? State::Low : (codes[0] >= high ? State::High : State::Unknown);
    double start = 0.0; // 10 % crossing of a rising edge, 90 % crossing of a falling one
    double middle = 0.0;
    const auto band = [low, mid, high](int32_t c) { return (c >= low) + (c >= mid) + (c >= high); };
    const auto WalkStep = [&](int32_t i, int32_t a, int32_t b) {
        if (band(a) == band(b)) {
            return; // no level crossed: nothing can change
        }
        if (b > a) {
            if (state == State::Low) {
                if (a < low && b >= low) {
                    start = Crossing(i, a, b, lv.low);
                }
                if (a < mid && b >= mid) {
                    middle = Crossing(i, a, b, lv.mid);
                }
                if (b >= high) {
                    out.riseSum += Crossing(i, a, b, lv.high) - start;
                    ++out.riseCount;
                    edges.Add({middle, true});
                    state = State::High;
                }
            } else if (state == State::Unknown && b >= high) {
                state = State::High;
            }
        } else if (b < a) {
            if (state == State::High) {
                if (a >= high && b < high) {
                    start = Crossing(i, a, b, lv.high);
                }
                if (a >= mid && b < mid) {
                    middle = Crossing(i, a, b, lv.mid);
                }
                if (b < low) {
                    out.fallSum += Crossing(i, a, b, lv.low) - start;
                    ++out.fallCount;
                    edges.Add({middle, false});
                    state = State::Low;
                }
            } else if (state == State::Unknown && b < low) {
                state = State::Low;
            }
        }
    };
    // A step crosses a level only when its two samples lie in different bands. A block whose range (with the
    // sample before it) lies in one band crosses nothing and is skipped without reading a sample; in the
    // others the bands of every step are compared in one loop the compiler vectorises, and only the steps
    // where they differ are walked.
    const Thresholds thresholds{static_cast<int16_t>(low), static_cast<int16_t>(mid),
                                static_cast<int16_t>(high)};
    std::array<int16_t, kBlock> changes{};
    for (size_t b = 0; b < blocks.size(); ++b) {
        const int32_t blockStart = static_cast<int32_t>(b) * kBlock;
        const int32_t n = std::min(kBlock, count - blockStart);
        const int16_t before = codes[blockStart > 0 ? blockStart - 1 : 0];
        const int16_t lo = std::min(blocks[b].lo, before);
        const int16_t hi = std::max(blocks[b].hi, before);
        if (band(lo) == band(hi)) {
            continue;
        }
        const int16_t* p = codes + blockStart;
        if (blockStart == 0) {
            // The first sample has no step into it.
            changes.fill(0);
            MarkChanges(p + 1, p, n - 1, thresholds, changes.data() + 1);
        } else if (n == kBlock) {
            MarkChanges(p, p - 1, kBlock, thresholds, changes.data());
        } else {
            changes.fill(0);
            MarkChanges(p, p - 1, n, thresholds, changes.data());
        }
        for (int32_t word = 0; word < kBlock; word += kChangeWord) {
            uint64_t any = 0;
            std::memcpy(&any, changes.data() + word, sizeof any);
            if (any == 0) {
                continue;
            }
            for (int32_t k = word; k < word + kChangeWord; ++k) {
                const int32_t i = blockStart + k;
                if (changes[static_cast<size_t>(k)] != 0 && i >= 1) {
                    WalkStep(i, codes[i - 1], codes[i]);
                }
            }
        }
    }
    return out;
}

// The value of the piecewise-linear interpolation of `sample` (a function of the sample index) at the
// fractional index t, 0 <= t <= count - 1.
template <typename Sample> double InterpolateAt(Sample sample, int32_t count, double t) {
    const int32_t i = static_cast<int32_t>(std::floor(t));
    if (i >= count - 1) {
        return sample(count - 1);
    }
    const double f = t - i;
    return sample(i) + f * (sample(i + 1) - sample(i));
}

// The trapezoid-rule integral (in sample units) of `sample` from the fractional index ta to tb, with the
// values at the fractional ends interpolated linearly. Over a whole period of a periodic record this equals
// the plain sum of one period of samples, wherever the period starts.
template <typename Sample> double IntegrateSpan(Sample sample, int32_t count, double ta, double tb) {
    const int32_t first = static_cast<int32_t>(std::floor(ta)) + 1; // first whole sample after ta
    const int32_t last = static_cast<int32_t>(std::floor(tb));      // last whole sample not after tb
    const double va = InterpolateAt(sample, count, ta);
    const double vb = InterpolateAt(sample, count, tb);
    if (first > last) {
        return 0.5 * (va + vb) * (tb - ta);
    }
    double sum = 0.5 * (va + sample(first)) * (first - ta);
    for (int32_t i = first; i < last; ++i) {
        sum += 0.5 * (sample(i) + sample(i + 1));
    }
    sum += 0.5 * (sample(last) + vb) * (tb - last);
    return sum;
}

void Set(ParamTable& params, int32_t code, double value) {
    if (std::isfinite(value)) {
        params[static_cast<size_t>(code)] = {true, value};
    }
}

// The parameters that follow from the complete transitions.
void TimeParameters(const ChannelRecord& record, const Transitions& tr, const EdgeSummary& e,
                    ParamTable& params) {
    const double dt = record.secondsPerSample;
    const int64_t m = e.Count();
    if (tr.riseCount > 0) {
        Set(params, kRiseTime, tr.riseSum / static_cast<double>(tr.riseCount) * dt);
    }
    if (tr.fallCount > 0) {
        Set(params, kFallTime, tr.fallSum / static_cast<double>(tr.fallCount) * dt);
    }
    if (m >= 2) {
        Set(params, kBurstPw, (e.Last().index - e.First(0).index) * dt);
    }
    const double positive = e.PositiveWidths();
    const double negative = e.NegativeWidths();
    const int64_t positiveCount = e.PositiveCount();
    const int64_t negativeCount = e.NegativeCount();
    if (positiveCount > 0) {
        Set(params, kPPulse, positive / static_cast<double>(positiveCount) * dt);
    }
    if (negativeCount > 0) {
        Set(params, kNPulse, negative / static_cast<double>(negativeCount) * dt);
    }
    if (m < 3) {
        return;
    }
    // Transitions alternate, so e[j] and e[j + 2] bound one cycle; the mean over every cycle of either
    // polarity telescopes to this.
    const double period = (e.Last().index + e.BeforeLast().index - e.First(1).index - e.First(0).index) /
                          static_cast<double>(m - 2);
    if (period <= 0.0) {
        return;
    }
    Set(params, kPeriod, period * dt);
    Set(params, kFreq, 1.0 / (period * dt));
    if (positiveCount > 0) {
        Set(params, kPDuty, positive / static_cast<double>(positiveCount) / period * 100.0);
    }
    if (negativeCount > 0) {
        Set(params, kNDuty, negative / static_cast<double>(negativeCount) / period * 100.0);
    }

    // The first complete cycle, integrated in codes relative to the zero code and scaled afterwards.
    const int16_t* codes = record.codes;
    const double zero = record.zeroCode;
    const auto offset = [codes, zero](int32_t i) { return codes[i] - zero; };
    const auto squared = [codes, zero](int32_t i) {
        const double d = codes[i] - zero;
        return d * d;
    };
    const double ta = e.First(0).index;
    const double tb = e.First(2).index;
    const double span = tb - ta;
    const double k = record.voltsPerCode;
    const double sum = IntegrateSpan(offset, record.count, ta, tb);
    const double sumSquares = IntegrateSpan(squared, record.count, ta, tb);
    Set(params, kPeriodMean, sum / span * k);
    Set(params, kPeriodRms, std::sqrt(std::max(0.0, sumSquares / span)) * k);
    Set(params, kPeriodArea, sum * k * dt);
}

} // namespace

ChannelAnalysis AnalyseChannel(const ChannelRecord& record, const PairReference* reference) {
    ChannelAnalysis out;
    const double k = record.voltsPerCode;
    if (record.codes == nullptr || record.count <= 0 || !std::isfinite(k) || k <= 0.0 ||
        !std::isfinite(record.zeroCode)) {
        return out;
    }
    const double dt = record.secondsPerSample;
    out.secondsPerSample = dt;
    out.timeValid = std::isfinite(dt) && dt > 0.0;
    const int32_t n = record.count;
    const double zero = record.zeroCode;
    const auto volts = [k, zero](double code) { return (code - zero) * k; };
    ParamTable& p = out.params;

    const Survey survey = TakeSurvey(record.codes, n);
    const Histogram& h = survey.histogram;
    double sum = 0.0;        // sum of (code - zero)
    double sumSquares = 0.0; // sum of (code - zero)^2
    for (int32_t c = h.minCode; c <= h.maxCode; ++c) {
        const double d = c - zero;
        const double count = h.Count(c);
        sum += count * d;
        sumSquares += count * d * d;
    }
    Set(p, kVMax, volts(h.maxCode));
    Set(p, kVMin, volts(h.minCode));
    Set(p, kPk2Pk, (h.maxCode - h.minCode) * k);
    Set(p, kAverage, sum / n * k);
    Set(p, kRms, std::sqrt(sumSquares / n) * k);
    if (out.timeValid) {
        // Trapezoid rule over the whole record: every sample counts fully except the two ends, which count
        // half.
        const double ends = (record.codes[0] - zero) + (record.codes[n - 1] - zero);
        Set(p, kArea, (sum - 0.5 * ends) * k * dt);
    }

    // The halves meet at the middle of [min, max]; the lower half takes the middle code itself.
    const int32_t lowerEnd = static_cast<int32_t>(std::floor((h.minCode + h.maxCode) / 2.0));
    const double top = h.maxCode == h.minCode ? h.maxCode : StateLevel(h, lowerEnd + 1, h.maxCode, h.maxCode);
    const double base = StateLevel(h, h.minCode, lowerEnd, h.minCode);
    const double amplitude = top - base;
    Set(p, kVTop, volts(top));
    Set(p, kVBase, volts(base));
    Set(p, kVAmp, amplitude * k);
    Set(p, kVMid, volts((top + base) / 2.0));
    if (amplitude <= 0.0) {
        return out;
    }
    Set(p, kOverShoot, (h.maxCode - top) / amplitude * 100.0);
    Set(p, kPreshoot, (base - h.minCode) / amplitude * 100.0);
    if (!out.timeValid) {
        return out;
    }
    const Levels levels{base + kLowFraction * amplitude, base + kMidFraction * amplitude,
                        base + kHighFraction * amplitude};
    EdgeSummary edges(reference, dt);
    const Transitions transitions = FindTransitions(record.codes, n, survey.blocks, levels, edges);
    TimeParameters(record, transitions, edges, p);
    out.firstCrossings = {edges.FirstRising() * dt, edges.FirstFalling() * dt};
    out.riseDelay = edges.RiseDelay();
    out.fallDelay = edges.FallDelay();
    return out;
}

void AnalysePair(const ChannelAnalysis& a, const ChannelAnalysis& b, ParamTable& params) {
    params[kRiseDelay] = {};
    params[kFallDelay] = {};
    params[kPhase] = {};
    if (!a.timeValid || !b.timeValid) {
        return;
    }
    const double rise = b.riseDelay;
    Set(params, kRiseDelay, rise);
    Set(params, kFallDelay, b.fallDelay);
    const ParamValue& period = a.params[kPeriod];
    if (!std::isfinite(rise) || !period.valid || period.value <= 0.0) {
        return;
    }
    // Wrapped into (-180, 180]: a delay of exactly half a period reads +180.
    double phase = std::fmod(rise / period.value * 360.0, 360.0);
    if (phase <= -180.0) {
        phase += 360.0;
    } else if (phase > 180.0) {
        phase -= 360.0;
    }
    Set(params, kPhase, phase);
}

} // namespace qsd
