#pragma once

#include "model/CodeSummary.h"

#include <cstdint>

// The physical values of a trace, computed on demand from its sample codes instead of being stored: value
// i is (code[i] − zeroCode) × yScale, the difference in int32 and the product in double, rounded to single
// precision (the same number as the coordinate system's CodeToY). A trace of a channel that carries a device
// image has `count` zero values and no codes. A small value type; the codes and the summary are borrowed.
class TraceValues {
public:
    TraceValues() = default;
    // Values of codes[0 … count − 1]; the summary, when given, must summarise those codes.
    TraceValues(const int16_t* codes, int64_t count, int32_t zeroCode, double yScale,
                const CodeSummary* summary)
        : m_codes(codes), m_count(codes != nullptr && count > 0 ? count : 0), m_zeroCode(zeroCode),
          m_yScale(yScale), m_summary(summary) {}
    // `count` zero values.
    static TraceValues Zeros(int64_t count) {
        TraceValues values;
        values.m_count = count > 0 ? count : 0;
        return values;
    }

    int64_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Value i; 0 outside 0 … Size() − 1.
    float ValueAt(int64_t i) const {
        if (m_codes == nullptr || i < 0 || i >= m_count) {
            return 0.0f;
        }
        return ValueOfCode(m_codes[i]);
    }
    float ValueOfCode(int16_t code) const {
        return static_cast<float>(static_cast<double>(int32_t(code) - m_zeroCode) * m_yScale);
    }

    // The codes (null for zeros) and their summary (null when there is none).
    const int16_t* Codes() const { return m_codes; }
    const CodeSummary* Summary() const { return m_summary; }
    int32_t ZeroCode() const { return m_zeroCode; }
    double YScale() const { return m_yScale; }

private:
    const int16_t* m_codes = nullptr;
    int64_t m_count = 0;
    int32_t m_zeroCode = 0;
    double m_yScale = 0.0;
    const CodeSummary* m_summary = nullptr;
};
