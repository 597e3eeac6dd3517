#pragma once

#include "model/CodeSummary.h"
#include "model/WDChannelSetting.h"
#include "model/WFileResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The codes an instrument writes where a record ends or a point is absent: -1, 0, 255 and 2047.
inline bool IsEndMarker(int16_t code) {
    return code == -1 || code == 0 || code == 255 || code == 2047;
}

// One instrument channel of a frame: its settings and its raw int16 sample codes, either owned (Copy) or
// pointing into memory the parser owns, mostly its mapping of the file (Borrow). Copying a channel duplicates
// owned codes and copies the borrowed pointer as it is.
class WDChannel {
public:
    WDChannel() = default;
    virtual ~WDChannel() = default;
    WDChannel(const WDChannel&) = default;
    WDChannel& operator=(const WDChannel&) = default;
    WDChannel(WDChannel&&) = default;
    WDChannel& operator=(WDChannel&&) = default;

    void SetSetting(const WDChannelSetting& setting, WDSampleStorage storage);

    // Stores the codes as the storage says. Copy storage cuts the record at the first end marker
    // (-1, 0, 255, 2047) when that marker lies at index 2 or later. A null pointer or a count of 0 or less
    // leaves the channel unchanged.
    void SetSamples(const int16_t* codes, int64_t count);

    // SetSamples with the vector's codes, at most `limit` of them; a limit of -1 means all.
    void SetSamples(const std::vector<int16_t>& codes, int64_t limit);

    // Stores codes the program computed (a spectrum, a filtered record) as the channel's own: the storage
    // becomes Copy and every code is kept, since the end-marker cut only applies to instrument records.
    void SetComputedSamples(std::vector<int16_t> codes);

    // The first code, or null when there is none (or the storage is unknown).
    const int16_t* Samples() const;
    uint32_t SampleCount() const { return m_count; }
    WDSampleStorage Storage() const { return m_storage; }

    // The minimum/maximum summary of the codes (null when there are none), built on first use and kept
    // until the codes change, so that every view drawing the channel shares one summary instead of
    // building its own: about 64 ms for 100 million codes. Copies and moves of the channel that keep the
    // same codes share it. The first call is not safe from two threads at once.
    std::shared_ptr<const CodeSummary> Summary() const;

    const WDChannelSetting& Setting() const { return m_setting; }
    int32_t Index() const { return m_setting.index; }
    const std::string& Name() const { return m_setting.name; }
    uint64_t TimePerDiv() const { return m_setting.timePerDiv; }
    uint64_t VoltsPerDiv() const { return m_setting.voltsPerDiv; }
    uint16_t ZeroCode() const { return m_setting.zeroCode; }
    bool IsInverted() const { return m_setting.inverted; }
    float ScaleRatio() const { return m_setting.scaleRatio; }
    void SetScaleRatio(float ratio) { m_setting.scaleRatio = ratio; }

    // 10 raised to the probe exponent, truncated (0 for negative exponents, INT32_MAX beyond 10^9).
    int32_t ProbeFactor() const;

    // Picoseconds per display point: timePerDiv / hPointsPerDiv.
    double TimePerPoint() const;

    // Samples per display point: timePerDiv / hPointsPerDiv / samplePeriod, truncated; 0 when undefined.
    int32_t SamplesPerPoint() const;

private:
    WDSampleStorage m_storage = WDSampleStorage::Copy;
    std::vector<int16_t> m_ownedCodes;
    const int16_t* m_borrowedCodes = nullptr;
    uint32_t m_count = 0;
    WDChannelSetting m_setting;
    // Of the codes it was built for; checked against Samples() and SampleCount() on every use.
    mutable std::shared_ptr<const CodeSummary> m_summary;
};
