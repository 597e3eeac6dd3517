#include "appcore/AnalysisSettings.h"

#include "platform/AtomicFile.h"
#include "platform/ByteOrder.h"
#include "platform/File.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The factors of a filter type, const or not with the settings; null for a value outside the enumeration.
template <typename Settings>
auto FactorsOf(Settings& settings, FilterType type) -> decltype(&settings.bandFactors) {
    switch (type) {
    case FilterType::LowPass:
        return &settings.lowPassFactors;
    case FilterType::HighPass:
        return &settings.highPassFactors;
    case FilterType::BandPass:
        return &settings.bandFactors;
    }
    return nullptr;
}

bool InRange(float value, float lo, float hi) {
    return value >= lo && value < hi;
}

// List sizes of the two dialogs: three filter types, four FFT windows.
constexpr int32_t kFilterTypeCount = 3;
constexpr int32_t kFftWindowCount = 4;

void RepairLoaded(AnalysisSettings& s) {
    const AnalysisSettings defaults;
    if (s.filterTypeIndex < 0 || s.filterTypeIndex >= kFilterTypeCount) {
        s.filterTypeIndex = defaults.filterTypeIndex;
    }
    if (s.fftWindowIndex < 0 || s.fftWindowIndex >= kFftWindowCount) {
        s.fftWindowIndex = defaults.fftWindowIndex;
    }
    // Every factor must lie in [min, max - 1]; a range without room for one (or with NaN) would reject every
    // choice in the filter dialog forever, since the broken range is saved again at exit.
    if (!std::isfinite(s.minFactor) || !std::isfinite(s.maxFactor) || !(s.maxFactor - 1.0f >= s.minFactor)) {
        s.minFactor = defaults.minFactor;
        s.maxFactor = defaults.maxFactor;
    }
}

std::string StatePath(const std::string& directory) {
    if (directory.empty()) {
        return kStateFileName;
    }
    return directory.back() == '/' ? directory + kStateFileName : directory + "/" + kStateFileName;
}

} // namespace

bool AnalysisSettings::GetFactors(FilterType type, float& low, float& high) const {
    const FactorPair* pair = FactorsOf(*this, type);
    if (pair == nullptr) {
        return false;
    }
    low = InRange(pair->low, minFactor, maxFactor) ? pair->low : minFactor;
    high = InRange(pair->high, minFactor, maxFactor) ? pair->high : maxFactor - 1.0f;
    return true;
}

bool AnalysisSettings::SetFactors(FilterType type, float low, float high) {
    FactorPair* pair = FactorsOf(*this, type);
    if (pair == nullptr) {
        return false;
    }
    pair->low = low;
    pair->high = high;
    return true;
}

AnalysisSettings::Bytes AnalysisSettings::ToBytes() const {
    Bytes b{};
    PutLeInt32(&b[0], filterTypeIndex);
    PutLeFloat32(&b[4], bandFactors.high);
    PutLeFloat32(&b[8], bandFactors.low);
    PutLeFloat32(&b[12], highPassFactors.high);
    PutLeFloat32(&b[16], highPassFactors.low);
    PutLeFloat32(&b[20], lowPassFactors.high);
    PutLeFloat32(&b[24], lowPassFactors.low);
    PutLeFloat32(&b[28], minFactor);
    PutLeFloat32(&b[32], maxFactor);
    PutLeInt32(&b[36], fftWindowIndex);
    return b;
}

void AnalysisSettings::OverwriteFromBytes(const uint8_t* data, size_t size) {
    if (!data) {
        return;
    }
    Bytes b = ToBytes();
    std::copy(data, data + std::min(size, kByteSize), b.begin());
    filterTypeIndex = LeInt32(&b[0]);
    bandFactors.high = LeFloat32(&b[4]);
    bandFactors.low = LeFloat32(&b[8]);
    highPassFactors.high = LeFloat32(&b[12]);
    highPassFactors.low = LeFloat32(&b[16]);
    lowPassFactors.high = LeFloat32(&b[20]);
    lowPassFactors.low = LeFloat32(&b[24]);
    minFactor = LeFloat32(&b[28]);
    maxFactor = LeFloat32(&b[32]);
    fftWindowIndex = LeInt32(&b[36]);
}

bool operator==(const AnalysisSettings& a, const AnalysisSettings& b) {
    return a.ToBytes() == b.ToBytes();
}

bool LoadState(AnalysisSettings& settings, const std::string& directory) {
    File file(nullptr); // a missing or unreadable state file is not worth a message
    if (!file.Open(StatePath(directory), File::Mode::Read)) {
        return false;
    }
    uint8_t buffer[AnalysisSettings::kByteSize];
    const std::optional<size_t> got = file.Read(buffer, sizeof buffer);
    if (!got) {
        return false; // a directory of that name, an I/O error: keep the defaults
    }
    settings.OverwriteFromBytes(buffer, *got);
    RepairLoaded(settings);
    return true;
}

bool SaveState(const AnalysisSettings& settings, const std::string& directory) {
    AtomicFileOptions options;
    options.existing = ExistingFile::Replace;
    AtomicFile file(std::move(options));
    const AnalysisSettings::Bytes bytes = settings.ToBytes();
    return file.Open(StatePath(directory)) && file.Write(bytes.data(), bytes.size()) && file.Commit();
}
