#include "appcore/AnalysisSettings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void PutU32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
    out[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetU32(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

void PutInt(uint8_t* out, int32_t v) {
    PutU32(out, static_cast<uint32_t>(v));
}
void PutFloat(uint8_t* out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(out, bits);
}
int32_t GetInt(const uint8_t* in) {
    return static_cast<int32_t>(GetU32(in));
}
float GetFloat(const uint8_t* in) {
    const uint32_t bits = GetU32(in);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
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

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool AnalysisSettings::GetFactors(int32_t type, float& low, float& high) const {
    const FactorPair* pair = nullptr;
    switch (type) {
    case 0:
        pair = &lowPassFactors;
        break;
    case 1:
        pair = &highPassFactors;
        break;
    case 2:
        pair = &bandFactors;
        break;
    default:
        return false;
    }
    low = InRange(pair->low, minFactor, maxFactor) ? pair->low : minFactor;
    high = InRange(pair->high, minFactor, maxFactor) ? pair->high : maxFactor - 1.0f;
    return true;
}

bool AnalysisSettings::SetFactors(int32_t type, float low, float high) {
    FactorPair* pair = nullptr;
    switch (type) {
    case 0:
        pair = &lowPassFactors;
        break;
    case 1:
        pair = &highPassFactors;
        break;
    case 2:
        pair = &bandFactors;
        break;
    default:
        return false;
    }
    pair->low = low;
    pair->high = high;
    return true;
}

AnalysisSettings::Bytes AnalysisSettings::ToBytes() const {
    Bytes b{};
    PutInt(&b[0], filterTypeIndex);
    PutFloat(&b[4], bandFactors.high);
    PutFloat(&b[8], bandFactors.low);
    PutFloat(&b[12], highPassFactors.high);
    PutFloat(&b[16], highPassFactors.low);
    PutFloat(&b[20], lowPassFactors.high);
    PutFloat(&b[24], lowPassFactors.low);
    PutFloat(&b[28], minFactor);
    PutFloat(&b[32], maxFactor);
    PutInt(&b[36], fftWindowIndex);
    return b;
}

void AnalysisSettings::OverwriteFromBytes(const uint8_t* data, size_t size) {
    if (!data) {
        return;
    }
    Bytes b = ToBytes();
    std::copy(data, data + std::min(size, kByteSize), b.begin());
    filterTypeIndex = GetInt(&b[0]);
    bandFactors.high = GetFloat(&b[4]);
    bandFactors.low = GetFloat(&b[8]);
    highPassFactors.high = GetFloat(&b[12]);
    highPassFactors.low = GetFloat(&b[16]);
    lowPassFactors.high = GetFloat(&b[20]);
    lowPassFactors.low = GetFloat(&b[24]);
    minFactor = GetFloat(&b[28]);
    maxFactor = GetFloat(&b[32]);
    fftWindowIndex = GetInt(&b[36]);
}

bool operator==(const AnalysisSettings& a, const AnalysisSettings& b) {
    return a.ToBytes() == b.ToBytes();
}

bool LoadState(AnalysisSettings& settings, const std::string& directory) {
    const int fd = ::open(StatePath(directory).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    uint8_t buffer[AnalysisSettings::kByteSize];
    size_t got = 0;
    bool ok = true;
    while (got < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ok = false; // a directory of that name, an I/O error: keep the defaults
            break;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) {
        return false;
    }
    settings.OverwriteFromBytes(buffer, got);
    RepairLoaded(settings);
    return true;
}

bool SaveState(const AnalysisSettings& settings, const std::string& directory) {
    const std::string path = StatePath(directory);
    std::string tempTemplate = path + ".XXXXXX";
    std::vector<char> name(tempTemplate.begin(), tempTemplate.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return false;
    }
    const AnalysisSettings::Bytes bytes = settings.ToBytes();
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    // mkstemp makes the file private; give it the permissions a newly created file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(fd, 0666 & ~mask) == 0 && ok;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(name.data());
    }
    return ok;
}
