#include "model/WDChannel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Codes checked for end markers at once: a fixed count lets the compiler turn the check into vector
// compares, so a long record is scanned at memory speed.
constexpr size_t kMarkerBlock = 64;

// Codes copied per step: small enough that the copy leaves them in the cache for the scan that follows.
constexpr size_t kCopyChunk = 16384;

// Below this many codes a summary has no levels (it looks at the codes themselves), so it is not kept.
constexpr uint32_t kKeptSummaryCodes = 2 * CodeSummary::kBaseBlock;

const std::shared_ptr<const CodeSummary> kNoSummary;

// Whether a block of kMarkerBlock codes holds an end marker. Branch-free over unsigned codes: -1 and 0 are
// the two codes whose successor is at most 1.
bool BlockHasEndMarker(const int16_t* codes) {
    uint16_t hit = 0;
    for (size_t i = 0; i < kMarkerBlock; ++i) {
        const auto code = static_cast<uint16_t>(codes[i]);
        hit |= static_cast<uint16_t>((static_cast<uint16_t>(code + 1) <= 1) | (code == 255) | (code == 2047));
    }
    return hit != 0;
}

// The first end marker in [first, last), or last: whole blocks are passed over at once, the block that
// holds a marker and the tail are searched code by code.
const int16_t* FindEndMarker(const int16_t* first, const int16_t* last) {
    while (static_cast<size_t>(last - first) >= kMarkerBlock && !BlockHasEndMarker(first)) {
        first += kMarkerBlock;
    }
    return std::find_if(first, last, IsEndMarker);
}

} // namespace

const WDChannelSetting& WDChannel::Setting() const {
    static const WDChannelSetting kDefaults;
    return m_shared != nullptr ? m_shared->setting : kDefaults;
}

const std::shared_ptr<const CodeSummary>& WDChannel::CachedSummary() const {
    return m_shared != nullptr ? m_shared->summary : kNoSummary;
}

WDSampleStorage WDChannel::Storage() const {
    return m_shared != nullptr ? m_shared->storage : WDSampleStorage::Copy;
}

uint32_t WDChannel::SampleCount() const {
    return Storage() == WDSampleStorage::Borrow ? m_codes.BorrowedCount() : m_codes.OwnedCount();
}

void WDChannel::Replace(const WDChannelSetting& setting, WDSampleStorage storage,
                        std::shared_ptr<const CodeSummary> summary) const {
    m_shared = std::make_shared<const SharedPart>(SharedPart{setting, storage, std::move(summary)});
}

void WDChannel::SetSetting(const WDChannelSetting& setting, WDSampleStorage storage) {
    Replace(setting, storage, CachedSummary());
}

bool WDChannel::ShareSettingWith(const WDChannel& other) {
    if (m_shared == other.m_shared) {
        return true;
    }
    if (other.m_shared == nullptr || Storage() != other.Storage() || !(Setting() == other.Setting())) {
        return false;
    }
    m_shared = other.m_shared;
    return true;
}

void WDChannel::SetScaleRatio(float ratio) {
    if (Setting().scaleRatio == ratio) {
        return;
    }
    WDChannelSetting setting = Setting();
    setting.scaleRatio = ratio;
    Replace(setting, Storage(), CachedSummary());
}

void WDChannel::SetSamples(const int16_t* codes, int64_t count) {
    if (codes == nullptr || count <= 0) {
        return;
    }
    if (CachedSummary() != nullptr) {
        Replace(Setting(), Storage(), nullptr);
    }
    // Sample counts are 32-bit throughout the model; a longer record keeps its first 2^32 - 1 codes.
    const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count, UINT32_MAX));
    if (Storage() == WDSampleStorage::Borrow) {
        m_codes.Borrow(codes, n);
        return;
    }
    int16_t* owned = m_codes.Allocate(n);
    if (owned == nullptr) {
        return; // no memory for the copy: the channel stays without codes
    }
    // The instrument ends a short record with a marker code. When the first marker lies at index 0 or 1 it
    // is taken as data, and so is every code after it.
    if (IsEndMarker(codes[0]) || (n > 1 && IsEndMarker(codes[1]))) {
        std::memcpy(owned, codes, size_t{n} * sizeof(int16_t));
        return;
    }
    // One pass over the source: each chunk is copied first (the library's copy streams through memory
    // faster than the compare loop) and then scanned while it is in the cache; the copy ends at the first
    // marker, and a record cut early gives back the room of the rest.
    for (size_t done = 0; done < n;) {
        const size_t chunk = std::min<size_t>(kCopyChunk, n - done);
        std::memcpy(owned + done, codes + done, chunk * sizeof(int16_t));
        const int16_t* copied = owned + done;
        const int16_t* end = FindEndMarker(copied, copied + chunk);
        if (end != copied + chunk) {
            m_codes.Shrink(static_cast<uint32_t>(done + static_cast<size_t>(end - copied)));
            break;
        }
        done += chunk;
    }
}

void WDChannel::SetSamples(const std::vector<int16_t>& codes, int64_t limit) {
    if (codes.empty()) {
        return;
    }
    const int64_t size = static_cast<int64_t>(codes.size());
    SetSamples(codes.data(), limit == -1 ? size : std::min(size, limit));
}

void WDChannel::SetComputedSamples(std::vector<int16_t> codes) {
    if (Storage() != WDSampleStorage::Copy || CachedSummary() != nullptr) {
        Replace(Setting(), WDSampleStorage::Copy, nullptr);
    }
    // Sample counts are 32-bit throughout the model.
    const auto n = static_cast<uint32_t>(std::min<size_t>(codes.size(), UINT32_MAX));
    if (int16_t* owned = m_codes.Allocate(n)) {
        std::memcpy(owned, codes.data(), size_t{n} * sizeof(int16_t));
    }
}

const int16_t* WDChannel::Samples() const {
    switch (Storage()) {
    case WDSampleStorage::Copy:
        return m_codes.Owned();
    case WDSampleStorage::Borrow:
        return m_codes.BorrowedCount() > 0 ? m_codes.Borrowed() : nullptr;
    }
    return nullptr;
}

std::shared_ptr<const CodeSummary> WDChannel::Summary() const {
    const int16_t* codes = Samples();
    const uint32_t count = SampleCount();
    if (codes == nullptr || count == 0) {
        return nullptr;
    }
    if (count < kKeptSummaryCodes) {
        return std::make_shared<const CodeSummary>(codes, int64_t{count});
    }
    // A copy that owns its codes holds them elsewhere, and a changed storage points elsewhere: the summary
    // is only used for the very codes it describes.
    const std::shared_ptr<const CodeSummary>& cached = CachedSummary();
    if (cached != nullptr && cached->Codes() == codes && cached->Count() == int64_t{count}) {
        return cached;
    }
    auto summary = std::make_shared<const CodeSummary>(codes, int64_t{count});
    Replace(Setting(), Storage(), summary);
    return summary;
}

int32_t WDChannel::ProbeFactor() const {
    // The exponent comes from the file (up to 255): beyond 10^9 the factor no longer fits and saturates.
    const double factor = std::pow(10.0, static_cast<double>(Setting().probeExponent));
    return factor >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(factor);
}

double WDChannel::TimePerPoint() const {
    const WDChannelSetting& setting = Setting();
    return static_cast<double>(setting.timePerDiv) / static_cast<double>(setting.hPointsPerDiv);
}

int32_t WDChannel::SamplesPerPoint() const {
    const double samples = TimePerPoint() / Setting().samplePeriod;
    // A zero period or zero points per division has no meaningful ratio; 0 keeps callers' divisions safe.
    if (!std::isfinite(samples) || samples < INT32_MIN || samples > INT32_MAX) {
        return 0;
    }
    return static_cast<int32_t>(samples);
}
