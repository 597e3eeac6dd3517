#pragma once

#include "model/CodeStore.h"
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
//
// A file may hold hundreds of thousands of channels, so a channel is kept small (48 bytes): a record of up to
// four owned codes lives inside it, and the settings and the storage live in a block that copies share and
// that the parsers share between the channels of one position in consecutive frames when they are equal. A
// change of the settings makes the channel a block of its own; nobody else sees it.
class WDChannel {
public:
    WDChannel() = default;
    virtual ~WDChannel() = default;
    WDChannel(const WDChannel&) = default;
    WDChannel& operator=(const WDChannel&) = default;
    WDChannel(WDChannel&&) = default;
    WDChannel& operator=(WDChannel&&) = default;

    void SetSetting(const WDChannelSetting& setting, WDSampleStorage storage);

    // Takes over the settings block of `other` when its settings and storage equal this channel's, so that
    // both hold them once; true when they are shared now. The codes stay as they are.
    bool ShareSettingWith(const WDChannel& other);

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
    // The number of codes of the storage: the borrowed ones in Borrow storage, the owned ones otherwise.
    uint32_t SampleCount() const;
    WDSampleStorage Storage() const;

    // The minimum/maximum summary of the codes (null when there are none), built on first use and kept
    // until the codes change, so that every view drawing the channel shares one summary instead of
    // building its own: about 64 ms for 100 million codes. Copies and moves of the channel that keep the
    // same codes share it. A record too short to have summary levels gets a new summary at each call (it
    // costs no more than a look at its codes), so that channels only ever drawn once keep nothing. The
    // first call is not safe from two threads at once.
    std::shared_ptr<const CodeSummary> Summary() const;

    const WDChannelSetting& Setting() const;
    int32_t Index() const { return Setting().index; }
    const std::string& Name() const { return Setting().name; }
    uint64_t TimePerDiv() const { return Setting().timePerDiv; }
    uint64_t VoltsPerDiv() const { return Setting().voltsPerDiv; }
    uint16_t ZeroCode() const { return Setting().zeroCode; }
    bool IsInverted() const { return Setting().inverted; }
    float ScaleRatio() const { return Setting().scaleRatio; }
    void SetScaleRatio(float ratio);

    // 10 raised to the probe exponent, truncated (0 for negative exponents, INT32_MAX beyond 10^9).
    int32_t ProbeFactor() const;

    // Picoseconds per display point: timePerDiv / hPointsPerDiv.
    double TimePerPoint() const;

    // Samples per display point: timePerDiv / hPointsPerDiv / samplePeriod, truncated; 0 when undefined.
    int32_t SamplesPerPoint() const;

private:
    // The settings, the storage and the cached summary of the codes, never changed once made: channels and
    // their copies share it, and a change gives the channel a new block.
    struct SharedPart {
        WDChannelSetting setting;
        WDSampleStorage storage = WDSampleStorage::Copy;
        // Of the codes it was built for; checked against Samples() and SampleCount() on every use.
        std::shared_ptr<const CodeSummary> summary;
    };

    const std::shared_ptr<const CodeSummary>& CachedSummary() const;
    void Replace(const WDChannelSetting& setting, WDSampleStorage storage,
                 std::shared_ptr<const CodeSummary> summary) const;

    CodeStore m_codes;
    // Null for a channel whose settings were never set (the defaults).
    mutable std::shared_ptr<const SharedPart> m_shared;
};
