#include "shell/NumericEdit.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool NumericEdit::AcceptsChar(const std::string& text, char32_t ch) {
    if (ch == U'.') {
        return text.find('.') == std::string::npos;
    }
    return (ch >= U'0' && ch <= U'9') || ch == U'\b';
}

std::string NumericEdit::CleanUpStep(const std::string& text) {
    std::string result = text;
    const size_t first = text.find('.');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('.', first + 1);
    if (second != std::string::npos) {
        result.erase(second, 1);
        return result;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsDigit(text[i]) && text[i] != '.') {
            // The whole character goes, never a part of it.
            size_t next = i;
            DecodeUtf8(text, next);
            result.erase(i, next - i);
            break;
        }
    }
    return result;
}

std::string NumericEdit::CleanUp(const std::string& text) {
    std::string current = text;
    for (;;) {
        std::string next = CleanUpStep(current);
        if (next == current) {
            return current;
        }
        current = std::move(next);
    }
}

std::string NumericEdit::FormatNumber(double value) {
    if (!std::isfinite(value)) {
        return {};
    }
    if (value == 0.0) {
        return "0";
    }
    // Six significant digits in fixed notation; to_chars ignores the locale.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::max(0, 5 - exponent);
    std::array<char, 512> buffer{};
    const std::to_chars_result r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                                 std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) {
        return {};
    }
    std::string text(buffer.data(), r.ptr);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

std::optional<float> NumericEdit::ParseNumber(const std::string& text) {
    if (std::none_of(text.begin(), text.end(), IsDigit)) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: a nonzero digit before the point means too large.
        const std::string whole = text.substr(0, text.find('.'));
        const bool large = whole.find_first_not_of('0') != std::string::npos;
        return large ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    if (r.ec != std::errc() || r.ptr != end) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

void NumericEdit::SetUnits(std::vector<std::string> choices, const std::string& current) {
    m_choices = std::move(choices);
    m_unit = current;
}

bool NumericEdit::SetText(const std::string& text) {
    m_text = CleanUp(text);
    return m_text != text;
}

bool NumericEdit::Type(char32_t ch) {
    if (!AcceptsChar(m_text, ch)) {
        return false;
    }
    OpenPopup();
    return true;
}

bool NumericEdit::PressKey(Key key) {
    if (!PopupShown()) {
        return false;
    }
    switch (key) {
    case Key::Up:
        m_popup->SelectPrevious();
        return true;
    case Key::Down:
        m_popup->SelectNext();
        return true;
    case Key::Enter:
        ClosePopup();
        return true;
    case Key::Tab:
        ClosePopup();
        return false;
    case Key::Other:
        break;
    }
    return false;
}

void NumericEdit::ClosePopup() {
    if (m_popup && m_popup->Close()) {
        m_unit = m_popup->SelectedText();
    }
}

void NumericEdit::PickUnit(int32_t index) {
    if (!PopupShown()) {
        return;
    }
    m_popup->Select(index);
    ClosePopup();
}

void NumericEdit::ChooseUnit(const std::string& unit) {
    if (m_popup) {
        m_popup->Close();
    }
    m_unit = unit;
}

void NumericEdit::OpenPopup() {
    if (!m_popupEnabled || PopupShown()) {
        return;
    }
    m_popup.emplace();
    m_popup->Show();
    m_popup->SetItems(m_choices);
    m_popup->SelectItem(m_unit);
}
