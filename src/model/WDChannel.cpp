#include "model/WDChannel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Codes checked for end markers at once: a fixed count lets the compiler turn the check into vector
// compares, so a long record is scanned at memory speed.
constexpr size_t kMarkerBlock = 64;

// Codes copied per step: small enough that the copy leaves them in the cache for the scan that follows.
constexpr size_t kCopyChunk = 16384;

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

void WDChannel::SetSetting(const WDChannelSetting& setting, WDSampleStorage storage) {
    m_setting = setting;
    m_storage = storage;
}

void WDChannel::SetSamples(const int16_t* codes, int64_t count) {
    if (codes == nullptr || count <= 0) {
        return;
    }
    m_summary.reset();
    // Sample counts are 32-bit throughout the model; a longer record keeps its first 2^32 - 1 codes.
    const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count, UINT32_MAX));
    if (m_storage == WDSampleStorage::Borrow) {
        m_borrowedCodes = codes;
        m_count = n;
        return;
    }
    // The instrument ends a short record with a marker code. When the first marker lies at index 0 or 1 it
    // is taken as data, and so is every code after it.
    m_ownedCodes.clear();
    if (IsEndMarker(codes[0]) || (n > 1 && IsEndMarker(codes[1]))) {
        m_ownedCodes.assign(codes, codes + n);
        m_count = n;
        return;
    }
    // One pass over the source: each chunk is copied first (the library's copy streams through memory
    // faster than the compare loop) and then scanned while it is in the cache; the copy ends at the first
    // marker.
    m_ownedCodes.reserve(n);
    for (size_t done = 0; done < n;) {
        const size_t chunk = std::min<size_t>(kCopyChunk, n - done);
        m_ownedCodes.insert(m_ownedCodes.end(), codes + done, codes + done + chunk);
        const int16_t* copied = m_ownedCodes.data() + done;
        const int16_t* end = FindEndMarker(copied, copied + chunk);
        if (end != copied + chunk) {
            m_ownedCodes.resize(done + static_cast<size_t>(end - copied));
            break;
        }
        done += chunk;
    }
    // A record cut early gives back the room reserved for the whole of it.
    if (m_ownedCodes.capacity() / 2 > m_ownedCodes.size()) {
        m_ownedCodes.shrink_to_fit();
    }
    m_count = static_cast<uint32_t>(m_ownedCodes.size());
}

void WDChannel::SetSamples(const std::vector<int16_t>& codes, int64_t limit) {
    if (codes.empty()) {
        return;
    }
    const int64_t size = static_cast<int64_t>(codes.size());
    SetSamples(codes.data(), limit == -1 ? size : std::min(size, limit));
}

void WDChannel::SetComputedSamples(std::vector<int16_t> codes) {
    m_storage = WDSampleStorage::Copy;
    m_borrowedCodes = nullptr;
    m_summary.reset();
    // Sample counts are 32-bit throughout the model.
    if (codes.size() > UINT32_MAX) {
        codes.resize(UINT32_MAX);
    }
    m_ownedCodes = std::move(codes);
    m_count = static_cast<uint32_t>(m_ownedCodes.size());
}

const int16_t* WDChannel::Samples() const {
    switch (m_storage) {
    case WDSampleStorage::Copy:
        return m_ownedCodes.empty() ? nullptr : m_ownedCodes.data();
    case WDSampleStorage::Borrow:
        return m_borrowedCodes;
    }
    return nullptr;
}

std::shared_ptr<const CodeSummary> WDChannel::Summary() const {
    const int16_t* codes = Samples();
    if (codes == nullptr || m_count == 0) {
        return nullptr;
    }
    // A copy that owns its codes holds them elsewhere, and a changed storage points elsewhere: the summary
    // is only used for the very codes it describes.
    if (m_summary == nullptr || m_summary->Codes() != codes || m_summary->Count() != int64_t{m_count}) {
        m_summary = std::make_shared<const CodeSummary>(codes, int64_t{m_count});
    }
    return m_summary;
}

int32_t WDChannel::ProbeFactor() const {
    // The exponent comes from the file (up to 255): beyond 10^9 the factor no longer fits and saturates.
    const double factor = std::pow(10.0, static_cast<double>(m_setting.probeExponent));
    return factor >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(factor);
}

double WDChannel::TimePerPoint() const {
    return static_cast<double>(m_setting.timePerDiv) / static_cast<double>(m_setting.hPointsPerDiv);
}

int32_t WDChannel::SamplesPerPoint() const {
    const double samples = TimePerPoint() / m_setting.samplePeriod;
    // A zero period or zero points per division has no meaningful ratio; 0 keeps callers' divisions safe.
    if (!std::isfinite(samples) || samples < INT32_MIN || samples > INT32_MAX) {
        return 0;
    }
    return static_cast<int32_t>(samples);
}
