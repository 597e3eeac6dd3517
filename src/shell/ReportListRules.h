#pragma once

#include "platform/Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

// The rules of the striped report lists of the measurement and file information dialogs: row colours and
// the order of a header-click sort.

// A row's text and background colours (0x00RRGGBB): even rows (0, 2, ...) dark red-brown on pale pink,
// odd rows black on pale blue.
struct StripeColors {
    gdi::ColorRef text = 0;
    gdi::ColorRef background = 0;
};
StripeColors StripedRowColors(int32_t row);

// Orders two cells of a column for a header-click sort: column 0 compares the cells as decimal integers
// (leading blanks and a sign allowed, text after the digits ignored, no digits reading as 0), other columns
// compare the texts ignoring ASCII letter case. Negative, zero or positive like strcmp.
int CompareListCells(int32_t column, const std::string& a, const std::string& b);

// A list as tab-separated text, as spreadsheets paste it: one line per row ending in "\n", cells separated
// by tabs. A tab or line break inside a cell becomes a blank, so it cannot split the cell.
std::string TabSeparatedText(const std::vector<std::vector<std::string>>& rows);
