// The exported functions of QSD_Measure. The library keeps the parameters of the last fnMeasure_Init of each
// thread; GetParaValue only reads them, so the 27 reads after an init cost nothing.

#include "dsplib/measure/ChannelAnalysis.h"
#include "dsplib/measure/MeasureParams.h"
#include "dsplib/qsd_dsp.h"

#include <cmath>
#include <cstddef>

namespace {

// The parameters of the most recent fnMeasure_Init on the calling thread; all invalid before its first one.
// The interface pairs one init with the reads that follow it and no handle links them, so the table is per
// thread: a thread's init and reads stay together while other threads measure (the measurement of every
// frame of a recording runs on a pool of threads), and a single-threaded caller sees one table as before.
qsd::ParamTable& MeasuredParameters() {
    thread_local qsd::ParamTable table{};
    return table;
}

qsd::ChannelRecord RecordOf(const MeasureInput* input, const MeasureScale* scale) {
    qsd::ChannelRecord record;
    if (input == nullptr || scale == nullptr) {
        return record;
    }
    record.codes = input->raw;
    record.count = input->rawCount;
    record.voltsPerCode = static_cast<double>(scale->mVPerCode) / 1000.0;
    record.zeroCode = scale->zeroCode;
    record.secondsPerSample = static_cast<double>(scale->usPerSample) * 1e-6;
    return record;
}

} // namespace

// Measures the first channel on its raw samples (the display points are not needed: every parameter is
// taken from the full record) and, when a second input is given, the two-channel parameters of the pair.
extern "C" QSD_API void fnMeasure_Init(const MeasureInput* input, const MeasureScale* scale,
                                       const MeasureInput* input2, const MeasureScale* scale2) {
    qsd::ParamTable& table = MeasuredParameters();
    table = qsd::ParamTable{};
    try {
        const qsd::ChannelAnalysis first = qsd::AnalyseChannel(RecordOf(input, scale));
        qsd::ParamTable result = first.params;
        if (input2 != nullptr && scale2 != nullptr) {
            // The second channel's crossings are compared with the first's as its walk finds them.
            const qsd::ChannelAnalysis second =
                qsd::AnalyseChannel(RecordOf(input2, scale2), &first.firstCrossings);
            qsd::AnalysePair(first, second, result);
        }
        table = result;
    } catch (...) {
        // Out of memory for the histogram or the edge list: every parameter stays invalid.
        table = qsd::ParamTable{};
    }
}

extern "C" QSD_API int32_t GetParaValue(int32_t code, DspValue* value) {
    if (code < 0 || code >= qsd::kMeasureCodeCount) {
        if (value != nullptr) {
            *value = DspValue{0.0f, 0, QSD_PREFIX_NONE};
        }
        return QSD_INVALID_VALUE;
    }
    const qsd::ParamValue& p = MeasuredParameters()[static_cast<size_t>(code)];
    const uint16_t kind = qsd::UnitKindOf(code);
    DspValue result = p.valid ? qsd::ToDspValue(p.value, kind) : DspValue{};
    // A value beyond the float range even at the largest prefix (from an absurd scale) has no value to give.
    const bool valid = p.valid && std::isfinite(result.value);
    if (!valid) {
        result = DspValue{0.0f, kind, QSD_PREFIX_NONE};
    }
    if (value != nullptr) {
        *value = result;
    }
    return valid ? 0 : QSD_INVALID_VALUE;
}
