#include "shell/ReportListRules.h"

#include <cctype>
#include <cstdlib>

namespace {

long long DecimalValue(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

} // namespace

StripeColors StripedRowColors(int32_t row) {
    if (row % 2 == 0) {
        return {gdi::Rgb(128, 37, 0), gdi::Rgb(253, 241, 249)};
    }
    return {gdi::Rgb(0, 0, 0), gdi::Rgb(196, 238, 254)};
}

std::string TabSeparatedText(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const std::vector<std::string>& row : rows) {
        for (size_t column = 0; column < row.size(); ++column) {
            if (column > 0) {
                text += '\t';
            }
            for (const char c : row[column]) {
                text += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
            }
        }
        text += '\n';
    }
    return text;
}

int CompareListCells(int32_t column, const std::string& a, const std::string& b) {
    if (column == 0) {
        const long long x = DecimalValue(a);
        const long long y = DecimalValue(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
