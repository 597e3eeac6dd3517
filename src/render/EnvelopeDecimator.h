#pragma once

#include "model/CodeSummary.h"
#include "render/EnvelopeRaster.h"

#include <cstdint>
#include <functional>

namespace tb {

// The row of an envelope point of a code, and whether the code's value marks the point present.
struct EnvelopeRow {
    int32_t y = 0;
    bool valid = false;
};

// A replay envelope stored as codes, with what its columns map to.
struct EnvelopeCodes {
    const int16_t* codes = nullptr;    // lower half at 0 …, upper half at `half` …
    int64_t half = 0;                  // where the upper half starts
    const EnvelopeRow* rows = nullptr; // rows[code − firstCode] for the codes firstCode … lastCode
    int32_t firstCode = 0;
    int32_t lastCode = -1;
    // The row of a code outside the table. The table covers every code the summary says the record holds,
    // but borrowed codes live in the file's mapping and change when another program rewrites the file: such
    // codes are mapped one by one instead of read from beyond the table.
    std::function<EnvelopeRow(int16_t)> rowOfCode;
    float a = 0.0f;                       // x pixels per column (positive)
    int32_t originX = 0;                  // column 0's x is originX + trunc(column × a)
    const CodeSummary* summary = nullptr; // of the codes; none: every column is walked
    bool monotoneRows = false;            // rows follow the codes in order (finite scales)
};

// Draws columns 0 … lastColumn of the envelope as WalkEnvelope does, into the raster (whose pen must stamp
// its own pixel, as every pen does). With lines, a summary and monotone rows, most envelope columns of a long
// record are passed over: the columns that fall into one pixel column draw only vertical lines there, and a
// stretch of them whose rows (from the summary) all lie within one run the raster already gathered in that
// column adds no pixel; only its effect on the join state and on the current position is worked out. The
// first and last envelope column of every pixel column are drawn, and stretches that may add pixels are
// halved until they are covered or short, so the cost follows the pixel columns (times the halvings) for
// most records; at worst (every column adds new rows) it stays one pass over the columns.
void DrawEnvelopeCodes(const EnvelopeCodes& envelope, int64_t lastColumn, bool lines, EnvelopeRaster& raster);

} // namespace tb
