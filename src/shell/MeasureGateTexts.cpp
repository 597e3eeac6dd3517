#include "shell/MeasureGateTexts.h"

#include "platform/StringTable.h"

std::string BetweenCursorsCaption() {
    return LoadString(StringId::MeasureCaptionBetweenCursors);
}

std::string GateRefusalText(GateFault fault) {
    StringId reason = StringId::GateNoCursors;
    switch (fault) {
    case GateFault::None:
        return std::string();
    case GateFault::Reversed:
        reason = StringId::GateReversed;
        break;
    case GateFault::BeforeRecord:
        reason = StringId::GateBeforeRecord;
        break;
    case GateFault::AfterRecord:
        reason = StringId::GateAfterRecord;
        break;
    case GateFault::NoSamplePeriod:
        reason = StringId::GateNoSamplePeriod;
        break;
    case GateFault::NoCursors:
        reason = StringId::GateNoCursors;
        break;
    }
    std::string text = LoadString(StringId::GateRefused);
    const size_t at = text.find("%1");
    if (at != std::string::npos) {
        text.replace(at, 2, LoadString(reason));
    }
    return text;
}
