#include "formats/ChannelScales.h"

#include "platform/StringTable.h"

#include <cmath>
#include <initializer_list>
#include <strings.h>

namespace {

// The text with its "%1" replaced by the value.
std::string Fill(StringId textId, const std::string& value) {
    std::string text = LoadString(textId);
    const size_t at = text.find("%1");
    if (at != std::string::npos) {
        text.replace(at, 2, value);
    }
    return text;
}

bool IsPositive(double value) {
    return std::isfinite(value) && value > 0.0;
}

bool FileTypeIs(const WFileInfo& info, std::initializer_list<const char*> types) {
    for (const char* type : types) {
        if (::strcasecmp(info.fileType.c_str(), type) == 0) {
            return true;
        }
    }
    return false;
}

// "CH1 has no voltage scale: vPointsPerDiv is 0".
std::string MissingText(const WDChannelSetting& setting, ChannelScale scale, const std::string& cause) {
    return Fill(scale == ChannelScale::Voltage ? StringId::NoVoltageScale : StringId::NoSamplePeriod,
                setting.name) +
           ": " + cause;
}

// The voltage scale is voltsPerDiv / vPointsPerDiv in every format. Only a DAT file stores the divisor
// signed, so a negative one ends up as a number of codes that looks plausible and a negative scale.
std::string VoltageCause(const WDChannelSetting& setting) {
    if (setting.voltsPerDiv == 0) {
        return Fill(StringId::FieldIsZero, "voltsPerDiv");
    }
    if (setting.vPointsPerDiv == 0) {
        return Fill(StringId::FieldIsZero, "vPointsPerDiv");
    }
    return Fill(StringId::FieldNotPositive, "vPointsPerDiv");
}

// The sample period: a SAV/REC channel stores it; a DAT channel's is hDivisions × timePerDiv over
// lengthFactor × 700 samples; a general wave channel's hDivisions × timePerDiv over half its amount of data:
// the bytes of its codes (dataLength), or for a screen image hPointsPerDiv × hDivisions. Half of an amount
// below 2 is no sample.
std::string TimeCause(const WDChannelSetting& setting, const WFileInfo& info) {
    const bool dat = FileTypeIs(info, {"dat"});
    const bool general = FileTypeIs(info, {"uwr", "wf", "wfr"});
    if (dat || general) {
        if (setting.timePerDiv == 0) {
            return Fill(StringId::FieldIsZero, "timePerDiv");
        }
        if (info.hDivisions == 0) {
            return Fill(StringId::FieldIsZero, "hDivisions");
        }
        if (dat) {
            return Fill(StringId::FieldNotPositive, "lengthFactor");
        }
        // The screen time is a 64-bit product, which a huge time per division can take round to 0.
        if (uint64_t(info.hDivisions) * setting.timePerDiv == 0) {
            return Fill(StringId::FieldIsZero, "hDivisions × timePerDiv");
        }
        if (HoldsScreenImages(info)) {
            // A screen image's channel takes its amount from the points across the screen.
            if (setting.hPointsPerDiv == 0) {
                return Fill(StringId::FieldIsZero, "hPointsPerDiv");
            }
            return Fill(StringId::FieldBelowTwo, "hPointsPerDiv × hDivisions");
        }
        return Fill(StringId::FieldBelowTwo, "dataLength");
    }
    if (setting.samplePeriod == 0.0) {
        return Fill(StringId::FieldIsZero, "samplePeriod");
    }
    return Fill(StringId::FieldNotPositive, "samplePeriod");
}

} // namespace

bool HasSampleScale(const WDChannelSetting& setting, ChannelScale scale) {
    return IsPositive(scale == ChannelScale::Voltage ? setting.voltsPerCode : setting.samplePeriod);
}

std::string MissingSampleScaleText(const WDChannelSetting& setting, const WFileInfo& info,
                                   ChannelScale scale) {
    if (HasSampleScale(setting, scale)) {
        return {};
    }
    return MissingText(setting, scale,
                       scale == ChannelScale::Voltage ? VoltageCause(setting) : TimeCause(setting, info));
}

bool HasPixelScale(const WDChannelSetting& setting, ChannelScale scale) {
    if (scale == ChannelScale::Voltage) {
        return setting.voltsPerDiv > 0 && setting.vPointsPerDiv > 0;
    }
    return setting.timePerDiv > 0 && setting.hPointsPerDiv > 0;
}

std::string MissingPixelScaleText(const WDChannelSetting& setting, ChannelScale scale) {
    if (HasPixelScale(setting, scale)) {
        return {};
    }
    if (scale == ChannelScale::Voltage) {
        return MissingText(setting, scale, VoltageCause(setting));
    }
    return MissingText(setting, scale,
                       Fill(StringId::FieldIsZero, setting.timePerDiv == 0 ? "timePerDiv" : "hPointsPerDiv"));
}
