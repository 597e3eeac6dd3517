#include "dsp/MeasureGate.h"

#include "platform/StringPrintf.h"

#include <algorithm>
#include <cmath>

namespace {

// Picoseconds per second: the model keeps times in picoseconds.
constexpr double kPsPerSecond = 1e12;

// How far (in samples) a time may lie outside an edge and still count as on it: times read back from
// sample positions carry rounding far below this, and no gate a user sets is that exact.
constexpr double kEdgeSamples = 1e-6;

GateCheck Refuse(GateFault fault, std::string reason) {
    GateCheck check;
    check.fault = fault;
    check.reason = std::move(reason);
    return check;
}

} // namespace

GateCheck CheckGate(const WDChannel& channel, const TimeGate& gate) {
    return CheckGate(channel.Samples() != nullptr ? channel.SampleCount() : 0, channel.Setting(), gate);
}

GateCheck CheckGate(uint32_t count, const WDChannelSetting& setting, const TimeGate& gate) {
    if (!(gate.start <= gate.end)) {
        return Refuse(GateFault::Reversed,
                      StringPrintf("the gate from %gs to %gs ends before it starts", gate.start, gate.end));
    }
    const double period = setting.samplePeriod / kPsPerSecond;
    if (!(period > 0.0) || !std::isfinite(period)) {
        return Refuse(GateFault::NoSamplePeriod,
                      StringPrintf("%s has no sample period to place the gate in", setting.name.c_str()));
    }
    const double length = static_cast<double>(count) * period;
    const double startSamples = gate.start / period;
    const double endSamples = gate.end / period;
    if (startSamples < -kEdgeSamples) {
        return Refuse(
            GateFault::BeforeRecord,
            StringPrintf("the gate starts at %.9gs, before the record's first sample at 0s", gate.start));
    }
    if (endSamples > static_cast<double>(count) + kEdgeSamples) {
        return Refuse(GateFault::AfterRecord,
                      StringPrintf("the gate ends at %.9gs, beyond the end of %s's record at %.9gs", gate.end,
                                   setting.name.c_str(), length));
    }
    // Samples i with start <= i x period <= end; both ends are within [0, count] here.
    const double first = std::max(0.0, std::ceil(startSamples - kEdgeSamples));
    const double last = std::min(static_cast<double>(count) - 1.0, std::floor(endSamples + kEdgeSamples));
    GateCheck check;
    check.span.first = static_cast<uint32_t>(std::min(first, static_cast<double>(count)));
    check.span.count = last >= first ? static_cast<uint32_t>(last - first) + 1 : 0;
    return check;
}

WDChannel GatedView(const WDChannel& channel, SampleSpan span) {
    WDChannel view;
    view.SetSetting(channel.Setting(), WDSampleStorage::Borrow);
    const int16_t* codes = channel.Samples();
    const uint32_t count = codes != nullptr ? channel.SampleCount() : 0;
    const uint32_t first = std::min(span.first, count);
    const uint32_t taken = std::min(span.count, count - first);
    if (taken > 0) {
        view.SetSamples(codes + first, taken);
    }
    return view;
}
