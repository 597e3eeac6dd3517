#pragma once

#include "model/WDDocument.h"
#include "model/WFileInfo.h"
#include "model/WFileResult.h"

#include <cstdint>
#include <string>
#include <vector>

class UserMessages;

// The abstract parser of one file family. Calling order: Open once; when it returns Ok, BuildFrames once;
// DescribeFrame any number of times. The parser owns everything it read; channels in Borrow storage and
// screen-image fields of the document point into it, so it must outlive the document built from it.
class WFileParser {
public:
    explicit WFileParser(UserMessages& messages) : m_messages(messages) {}
    virtual ~WFileParser() = default;
    WFileParser(const WFileParser&) = delete;
    WFileParser& operator=(const WFileParser&) = delete;

    // Opens, reads and validates the whole file, filling the file information.
    virtual WFileResult Open(const std::string& path) = 0;

    // Rebuilds the document's frames and channels and copies the file information into it.
    virtual void BuildFrames(WDDocument& document, WDSampleStorage storage) = 0;

    // Replaces the rows with the settings rows of one frame; a frame the parser does not hold leaves the
    // rows as they were.
    virtual void DescribeFrame(std::vector<WFileInfoRow>& rows, int32_t frameNumber) = 0;

    const WFileInfo& Info() const { return info; }

    // The value divided by 10^exponent (multiplied for a negative exponent), truncated.
    static uint64_t ScaleByDecade(uint64_t value, int32_t exponent);

    // Sets each channel's scaleRatio to the largest probe-corrected scale over its own; a frame with fewer
    // than two channels keeps 1.0. A channel whose corrected scale is 0 keeps the ratio 1.0.
    static void NormaliseChannelScales(std::vector<WDChannel>& channels);

    // 3 for "QSD4417RT" in any letter case, 1 for every other model.
    static int32_t DsoTypeOf(const std::string& model);

    // Lets each channel share the settings of the channel at the same position in `previous` (the frame
    // before) when they are equal: a recording repeats its channels' settings in every frame, and a
    // document of many frames then holds them once.
    static void ShareRepeatedSettings(std::vector<WDChannel>& channels,
                                      const std::vector<WDChannel>& previous);

protected:
    UserMessages& Messages() { return m_messages; }

    // numerator / denominator for a scale derived from file fields, or 0 when the quotient is not a finite
    // number (a zero, infinite or NaN field of a damaged file): a scale of 0 keeps every value computed from
    // it finite.
    static double FiniteRatio(double numerator, double denominator);

    WFileInfo info;

private:
    UserMessages& m_messages;
};
