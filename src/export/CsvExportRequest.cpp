#include "export/CsvExportRequest.h"

#include "platform/StringTable.h"

std::string ExportFailureText(ExportFailure failure) {
    switch (failure) {
    case ExportFailure::None:
        return {};
    case ExportFailure::NoFrame:
        return LoadString(250);
    case ExportFailure::NoChannel:
        return LoadString(251);
    case ExportFailure::NoSamples:
        return LoadString(252);
    case ExportFailure::ImageUndecodable:
        return LoadString(253);
    case ExportFailure::ImageTooShort:
        return LoadString(254);
    case ExportFailure::ImageChannelUnscaled:
        return LoadString(255);
    case ExportFailure::NoPoints:
        return LoadString(256);
    case ExportFailure::NoVoltageScale:
        return LoadString(546);
    case ExportFailure::NoTimeScale:
        return LoadString(547);
    case ExportFailure::File:
        return LoadString(257);
    }
    return {};
}

bool IsMissingScale(ExportFailure failure) {
    return failure == ExportFailure::NoVoltageScale || failure == ExportFailure::NoTimeScale ||
           failure == ExportFailure::ImageChannelUnscaled;
}
