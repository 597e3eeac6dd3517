#include "export/CsvExportRequest.h"

#include "platform/StringTable.h"

std::string ExportFailureText(ExportFailure failure) {
    switch (failure) {
    case ExportFailure::None:
        return {};
    case ExportFailure::NoFrame:
        return LoadString(StringId::NoFrameToExport);
    case ExportFailure::NoChannel:
        return LoadString(StringId::NoRequestedChannelInFrame);
    case ExportFailure::NoSamples:
        return LoadString(StringId::ExportedChannelsHoldNoSamples);
    case ExportFailure::ImageUndecodable:
        return LoadString(StringId::ScreenImageCannotBeDecoded);
    case ExportFailure::ImageTooShort:
        return LoadString(StringId::ScreenImageTooShort);
    case ExportFailure::ImageChannelUnscaled:
        return LoadString(StringId::ScreenImageChannelScaleUnknown);
    case ExportFailure::NoPoints:
        return LoadString(StringId::ScreenImageShowsNoTrace);
    case ExportFailure::NoVoltageScale:
        return LoadString(StringId::ExportedChannelHasNoVoltageScale);
    case ExportFailure::NoTimeScale:
        return LoadString(StringId::ExportedChannelHasNoSamplePeriod);
    case ExportFailure::RangeRefused:
        return LoadString(StringId::RangeOutsideRecord);
    case ExportFailure::RangeOfImage:
        return LoadString(StringId::RangeOfScreenImage);
    case ExportFailure::File:
        return LoadString(StringId::FileCouldNotBeWritten);
    }
    return {};
}

bool IsMissingScale(ExportFailure failure) {
    return failure == ExportFailure::NoVoltageScale || failure == ExportFailure::NoTimeScale ||
           failure == ExportFailure::ImageChannelUnscaled;
}
