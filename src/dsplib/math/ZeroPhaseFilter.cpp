#include "dsplib/math/ZeroPhaseFilter.h"

#include "dsplib/DspMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qsd {

namespace {

constexpr size_t kMinPadLength = 15;
constexpr double kSettleLevel = 1e-6;

// Samples for the slowest pole of the cascade to decay to kSettleLevel, at least kMinPadLength; infinite for
// a pole on or outside the unit circle.
double SettleLength(const ZeroPhaseCascade& cascade) {
    double settle = static_cast<double>(kMinPadLength);
    for (const auto* filter : {&cascade.highPass, &cascade.lowPass}) {
        if (!filter->has_value()) {
            continue;
        }
        for (const BiquadSection& s : (*filter)->sections) {
            // Complex pole pair of radius sqrt(a2) = sqrt(1 - beta).
            const double logRadius = 0.5 * std::log1p(-s.beta);
            if (!(logRadius < 0.0)) {
                return std::numeric_limits<double>::infinity();
            }
            settle = std::max(settle, std::ceil(std::log(kSettleLevel) / logRadius));
        }
    }
    return settle;
}

// One second-order section while it runs, with its state in its own members so that the compiler keeps
// every section of a cascade in registers. The recursion is kept in increments: with d[n] = y[n] - y[n-1],
//   d[n] = b0 (numerator sum) + a2 d[n-1] - gamma y[n-1],   y[n] = y[n-1] + d[n],
// which is y[n] = b0 (...) - a1 y[n-1] - a2 y[n-2] without a1, whose rounding would lose gamma (see
// BiquadSection). a2 = 1 - beta only scales the small increment: its rounding moves beta by 1e-16, far less
// than any response tolerance. The numerator b0 (1 +- z^-1)^2 is summed as two first differences (or sums)
// of the input, two additions.
template <bool kLowPass, typename Value = double> class Section {
public:
    explicit Section(const BiquadSection& s) : m_gain(s.b0), m_a2(1.0 - s.beta), m_gamma(s.gamma) {}

    // Enters the steady state of a constant input; returns the constant output. For a low-pass section
    // gamma is exactly 4 b0, so a constant input keeps every later increment exactly 0.
    Value Settle(Value input) {
        m_x1 = input;
        m_u1 = kLowPass ? 2.0 * input : Value{};
        m_y1 = kLowPass ? input : Value{};
        m_d1 = Value{};
        return m_y1;
    }

    Value Step(Value x) {
        const Value u = kLowPass ? x + m_x1 : x - m_x1;
        const Value t = m_gain * (kLowPass ? u + m_u1 : u - m_u1);
        const Value d = (t + m_a2 * m_d1) - m_gamma * m_y1;
        m_x1 = x;
        m_u1 = u;
        m_d1 = d;
        m_y1 += d;
        return m_y1;
    }

private:
    double m_gain, m_a2, m_gamma;
    Value m_x1{}; // last input
    Value m_u1{}; // last first sum (low-pass) or difference (high-pass) of the input
    Value m_y1{}; // last output
    Value m_d1{}; // last increment of the output
};

// Two values side by side in one vector register (GCC's and clang's vector extension, two-wide on every
// target; SSE2 on x86-64): each operation on them is the same IEEE operation on each value.
typedef double TwoLanes __attribute__((vector_size(2 * sizeof(double))));

// Two runs of one section side by side, one on each lane: each lane computes exactly what Section does.
template <bool kLowPass> using TwinSection = Section<kLowPass, TwoLanes>;

// The forward pass over the record extended at both ends by `pad` samples of its point reflection about the
// end sample (values[i] - offset inside), from the steady state of the first extended sample. The outputs of
// the leading extension are not kept: the backward pass stops where the record begins. work[k] receives the
// output at record index k, for k < count + pad (the record and the trailing extension). All sections step
// in the same loop iteration: their dependency chains are independent from one sample to the next, so the
// processor overlaps them; they are copies local to the pass, which the compiler keeps in registers.
template <typename T, typename... Sections>
void ForwardPass(const T* values, size_t count, double offset, size_t pad, double* work,
                 Sections... sections) {
    const auto at = [values, offset](size_t i) { return static_cast<double>(values[i]) - offset; };
    const double first = at(0);
    const double last = at(count - 1);
    double settled = pad > 0 ? 2.0 * first - at(pad) : first;
    ((settled = sections.Settle(settled)), ...);
    for (size_t j = 0; j < pad; ++j) {
        double v = 2.0 * first - at(pad - j);
        ((v = sections.Step(v)), ...);
    }
    for (size_t i = 0; i < count; ++i) {
        double v = at(i);
        ((v = sections.Step(v)), ...);
        work[i] = v;
    }
    for (size_t i = 0; i < pad; ++i) {
        double v = 2.0 * last - at(count - 2 - i);
        ((v = sections.Step(v)), ...);
        work[count + i] = v;
    }
}

// The backward pass over work[0, count + pad), from the steady state of its last sample; sink (i, value)
// receives the zero-phase output at record index i, from the last to the first.
template <typename Sink, typename... Sections>
void BackwardPass(const double* work, size_t count, size_t pad, Sink sink, Sections... sections) {
    const size_t total = count + pad;
    double settled = work[total - 1];
    ((settled = sections.Settle(settled)), ...);
    for (size_t k = total; k-- > count;) {
        double v = work[k];
        ((v = sections.Step(v)), ...);
    }
    for (size_t i = count; i-- > 0;) {
        double v = work[i];
        ((v = sections.Step(v)), ...);
        sink(i, v);
    }
}

// The record values[i] - offset extended at both ends by `pad` samples of its point reflection about the
// end sample, into extended[0, count + 2 pad).
template <typename T>
void Extend(const T* values, size_t count, double offset, size_t pad, double* extended) {
    const auto at = [values, offset](size_t i) { return static_cast<double>(values[i]) - offset; };
    const double first = at(0);
    const double last = at(count - 1);
    for (size_t j = 0; j < pad; ++j) {
        extended[j] = 2.0 * first - at(pad - j);
        extended[pad + count + j] = 2.0 * last - at(count - 2 - j);
    }
    for (size_t i = 0; i < count; ++i) {
        extended[pad + i] = at(i);
    }
}

// One pass of the cascade over data[0, n), forward or backward, as two chains on the two lanes: chain A
// over the first `split` samples from the steady state of the first, chain B over the rest, starting warmUp
// samples before it from the steady state of the sample there. Once chain B has run warmUp samples its state
// no longer remembers where it started (see kWarmUpSettles), so from there on its outputs are those of one
// chain over the whole pass, to rounding. emit (j, value) receives the output at data index j
// once, for every j < n. Chain B reads each sample of its warm-up before chain A replaces it, when emit
// writes in place.
template <bool kBackward, typename Emit, typename... Twins>
void RunTwinPass(double* data, size_t n, size_t warmUp, Emit emit, Twins... twins) {
    const auto at = [n](size_t k) { return kBackward ? n - 1 - k : k; };
    const size_t split = (n + warmUp) / 2; // chain A's samples; chain B has as many or one more
    const size_t startB = split - warmUp;
    TwoLanes v = {data[at(0)], data[at(startB)]};
    ((v = twins.Settle(v)), ...);
    for (size_t k = 0; k < warmUp; ++k) {
        v = TwoLanes{data[at(k)], data[at(startB + k)]};
        ((v = twins.Step(v)), ...);
        emit(at(k), v[0]);
    }
    for (size_t k = warmUp; k < split; ++k) {
        v = TwoLanes{data[at(k)], data[at(startB + k)]};
        ((v = twins.Step(v)), ...);
        emit(at(k), v[0]);
        emit(at(startB + k), v[1]);
    }
    if (startB + split < n) {
        v = TwoLanes{0.0, data[at(startB + split)]}; // chain A is done
        ((v = twins.Step(v)), ...);
        emit(at(startB + split), v[1]);
    }
}

// A double the work record leaves unset until the forward pass writes it, so that making the record costs
// no pass of its own over memory.
struct WorkValue {
    double value;
    WorkValue() {} // NOLINT: deliberately left unset
};
static_assert(sizeof(WorkValue) == sizeof(double), "work values are plain doubles");

template <typename T, typename Sink, typename... Sections>
void RunBothWays(const T* values, size_t count, double offset, size_t pad, Sink sink, Sections... sections) {
    std::vector<WorkValue> work(count + pad);
    double* data = &work.data()->value;
    ForwardPass(values, count, offset, pad, data, sections...);
    BackwardPass(data, count, pad, sink, sections...);
}

template <typename T, typename Sink, typename... Twins>
void RunTwinBothWays(const T* values, size_t count, double offset, size_t pad, size_t warmUp, Sink sink,
                     Twins... twins) {
    const size_t total = count + 2 * pad;
    std::vector<WorkValue> work(total);
    double* data = &work.data()->value;
    Extend(values, count, offset, pad, data);
    RunTwinPass<false>(
        data, total, warmUp, [data](size_t j, double value) { data[j] = value; }, twins...);
    // Backward from the end of the trailing extension to the start of the record, which is all the result
    // needs.
    RunTwinPass<true>(
        data + pad, count + pad, warmUp,
        [&sink, count](size_t j, double value) {
            if (j < count) {
                sink(j, value);
            }
        },
        twins...);
}

// Below this many samples a pass runs as one chain: two chains gain nothing on short records.
constexpr size_t kMinTwinLength = 16384;

// The second chain of a pass starts this many settling lengths ahead of its half: each settling length
// decays the slowest pole by 1e-6, and the cascade's four sections stretch the decay by a polynomial factor;
// three leave the forgotten start far below the doubles' rounding of the record.
constexpr double kWarmUpSettles = 3.0;

// Filters the record values[i] - offset, i < count (at least 1), handing every output to sink (i, value).
// A record long enough for two chains to share each pass, after a warm-up of kWarmUpSettles settling
// lengths, runs on two lanes; others run as one chain.
template <typename T, typename Sink>
void RunZeroPhase(const ZeroPhaseCascade& cascade, const T* values, size_t count, double offset, size_t pad,
                  Sink sink) {
    const double warmUp = kWarmUpSettles * SettleLength(cascade);
    const bool twin = count >= kMinTwinLength && 4.0 * warmUp <= static_cast<double>(count);
    const auto warm = twin ? static_cast<size_t>(warmUp) : 0;
    if (cascade.highPass && cascade.lowPass) {
        const auto& high = cascade.highPass->sections;
        const auto& low = cascade.lowPass->sections;
        if (twin) {
            RunTwinBothWays(values, count, offset, pad, warm, sink, TwinSection<false>(high[0]),
                            TwinSection<false>(high[1]), TwinSection<true>(low[0]),
                            TwinSection<true>(low[1]));
        } else {
            RunBothWays(values, count, offset, pad, sink, Section<false>(high[0]), Section<false>(high[1]),
                        Section<true>(low[0]), Section<true>(low[1]));
        }
    } else if (cascade.highPass) {
        const auto& high = cascade.highPass->sections;
        if (twin) {
            RunTwinBothWays(values, count, offset, pad, warm, sink, TwinSection<false>(high[0]),
                            TwinSection<false>(high[1]));
        } else {
            RunBothWays(values, count, offset, pad, sink, Section<false>(high[0]), Section<false>(high[1]));
        }
    } else if (cascade.lowPass) {
        const auto& low = cascade.lowPass->sections;
        if (twin) {
            RunTwinBothWays(values, count, offset, pad, warm, sink, TwinSection<true>(low[0]),
                            TwinSection<true>(low[1]));
        } else {
            RunBothWays(values, count, offset, pad, sink, Section<true>(low[0]), Section<true>(low[1]));
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            sink(i, static_cast<double>(values[i]) - offset);
        }
    }
}

} // namespace

size_t ZeroPhasePadLength(const ZeroPhaseCascade& cascade, size_t count) {
    if (count < 2) {
        return 0;
    }
    return static_cast<size_t>(std::min(SettleLength(cascade), static_cast<double>(count - 1)));
}

bool ZeroPhaseSettles(const ZeroPhaseCascade& cascade, size_t count) {
    return count >= 2 && SettleLength(cascade) <= static_cast<double>(count - 1);
}

void FilterZeroPhase(const ZeroPhaseCascade& cascade, std::vector<double>& samples) {
    const size_t count = samples.size();
    if (count == 0 || (!cascade.highPass && !cascade.lowPass)) {
        return;
    }
    double* out = samples.data();
    // The forward pass has read every sample before the backward pass writes the first.
    RunZeroPhase(cascade, samples.data(), count, 0.0, ZeroPhasePadLength(cascade, count),
                 [out](size_t i, double value) { out[i] = value; });
}

void FilterZeroPhase(const ZeroPhaseCascade& cascade, const int16_t* codes, size_t count, double sourceZero,
                     int16_t* result, size_t resultCount, double resultZero) {
    if (codes == nullptr || result == nullptr || count == 0) {
        return;
    }
    const size_t written = std::min(count, resultCount);
    RunZeroPhase(cascade, codes, count, sourceZero, ZeroPhasePadLength(cascade, count),
                 [result, written, resultZero](size_t i, double value) {
                     if (i < written) {
                         result[i] = RoundToCode(value + resultZero);
                     }
                 });
}

} // namespace qsd
