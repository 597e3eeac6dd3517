/*
 * Tests a numeric edit control and its unit popup. Typing goes key by key through Type, which only
 * accepts or refuses. Pasted text is reduced by CleanUp or by repeated CleanUpStep. FormatNumber
 * and ParseNumber convert between numbers and clean text. When the popup is enabled, the first
 * accepted key opens it on the current unit; Up and Down move its selection, and the selection
 * reaches GetUnit only when the popup closes. TypeText mimics the widget by applying each accepted
 * key to the text itself and writing it back with SetText.
 */
#include "shell/NumericEdit.h"
#include "shell/UnitPopup.h"
#include "support/PortugueseLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The order matters to the popup tests: Up and Down move along this list, and PickUnit(1) means
// "mHz".
const std::vector<std::string> kUnits = {"\u03bcHz", "mHz", "Hz", "kHz", "MHz"};

// A numeric edit with the frequency units and its popup enabled, as the filter dialog sets it up.
NumericEdit FrequencyEdit(const std::string& unit) {
    NumericEdit edit;
    // Without this call no popup is ever created, as WithoutAPopupTheEditIsAPlainNumericEdit
    // checks.
    edit.SetPopupEnabled(true);
    edit.SetUnits(kUnits, unit);
    return edit;
}

// Types `keys` as the widget does: accepted characters are appended (backspace removes the last one),
// refused ones are dropped.
std::string TypeText(NumericEdit& edit, const std::u32string& keys) {
    for (const char32_t key : keys) {
        // Type only decides whether the key is allowed. Editing the text is done here, so a
        // refused key leaves the text exactly as it was.
        if (!edit.Type(key)) {
            continue;
        }
        std::string text = edit.Text();
        // A backspace on an empty text leaves it empty instead of popping from nothing.
        if (key == U'\b') {
            if (!text.empty()) {
                text.pop_back();
            }
        } else {
            // The cases expect only ASCII keys to be accepted, so for them this narrowing cast
            // keeps the character whole.
            text += static_cast<char>(key);
        }
        // The text built here is already clean, so SetText stores it unchanged.
        edit.SetText(text);
    }
    return edit.Text();
}

// Each case starts from a fresh edit. For example, "1.\b.5" becomes "1", then "1.", then "1" after
// the backspace. The second point is then accepted because no point is left, and '5' gives "1.5".
TEST(NumericEditTest, TypingKeepsDigitsAndOnePoint) {
    const struct {
        std::u32string keys;
        const char* text;
        const char* why;
    } cases[] = {
        {U"1.5", "1.5", "a decimal number"},
        {U"1.5.", "1.5", "a second point is refused"},
        {U"-3", "3", "a minus sign is refused"},
        {U"2e5", "25", "letters are refused"},
        {U"1,5", "15", "a comma is refused"},
        {U"12\b3", "13", "backspace is accepted"},
        {U"1.\b.5", "1.5", "a point is accepted again once the first one is gone"},
        {U"\u00b5 5", "5", "non-ASCII characters and blanks are refused"},
    };
    for (const auto& c : cases) {
        NumericEdit edit;
        EXPECT_EQ(TypeText(edit, c.keys), c.text) << c.why;
    }
}

TEST(NumericEditTest, PastedTextIsCleanedOneCharacterPerChange) {
    // Each step removes the second "." if there is one, otherwise the first character that is neither
    // a digit nor ".".
    const std::vector<std::string> steps = {"a1.2.3b", "a1.23b", "1.23b", "1.23"};
    // Each pair checks one step. The second point goes first ("a1.2.3b" to "a1.23b"), then the
    // leading 'a', then the trailing 'b'.
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        EXPECT_EQ(NumericEdit::CleanUpStep(steps[i]), steps[i + 1]) << steps[i];
    }
    // A clean text is a fixed point, so a loop that repeats CleanUpStep until nothing changes ends
    // here.
    EXPECT_EQ(NumericEdit::CleanUpStep("1.23"), "1.23");
}

TEST(NumericEditTest, PastedTextEndsWithItsDigitsAndFirstPoint) {
    const struct {
        const char* pasted;
        const char* text;
    } cases[] = {
        {"1.5", "1.5"},
        {"..5", ".5"},
        {"1.2.3.4", "1.234"},
        {"-12,5 kHz", "125"},
        {"\u03bc3.\u00e97", "3.7"}, // multi-byte characters go whole
        {"\xff"
         "4",
         "4"}, // a stray byte that is not UTF-8
        {"abc", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumericEdit::CleanUp(c.pasted), c.text) << c.pasted;
        NumericEdit edit;
        // SetText returns true exactly when it had to clean the pasted text. "..5" becomes ".5"
        // and returns true, while "1.5" and "" return false.
        EXPECT_EQ(edit.SetText(c.pasted), std::string(c.pasted) != c.text) << c.pasted;
        EXPECT_EQ(edit.Text(), c.text) << c.pasted;
    }
}

// Rounding is to six significant digits. 999999.7 rounds up to the seven-digit "1000000" with no
// exponent. 0.1f widened to double is 0.100000001490116..., which rounds to "0.1". Infinity and
// NaN give an empty text.
TEST(NumericEditTest, NumbersShowSixSignificantDigitsWithoutExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {475.0, "475"},
        {47.5, "47.5"},
        {0.1f, "0.1"}, // a float's widening error does not show
        {1.0 / 3.0, "0.333333"},
        {123456.7, "123457"},
        {999999.7, "1000000"},
        {2.5e6, "2500000"},   // "%g" would write 2.5e+06, which the edit would clean to 2506
        {1.5e-5, "0.000015"}, // "%g" would write 1.5e-05
        {0.0, "0"},
        {std::numeric_limits<double>::infinity(), ""},
        {std::nan(""), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumericEdit::FormatNumber(c.value), c.text) << c.value;
        // Whatever FormatNumber writes must pass CleanUp unchanged. This holds only because it
        // writes no exponent; an exponent's letters and sign would be stripped.
        EXPECT_EQ(NumericEdit::CleanUp(NumericEdit::FormatNumber(c.value)), c.text) << c.value;
    }
}

TEST(NumericEditTest, NumbersUseAPointInPortugueseMode) {
    ScopedPortugueseLocale portuguese;
    ASSERT_TRUE(portuguese.Available()) << "no pt_BR locale: localedef or the locales package is missing";
    // The pt_BR numeric locale uses a comma as its decimal separator. setlocale returns null when
    // the locale cannot be set, which would make the checks below meaningless.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"), nullptr);
    EXPECT_EQ(NumericEdit::FormatNumber(47.5), "47.5");
    EXPECT_EQ(NumericEdit::ParseNumber("47.5"), 47.5f);
}

// Sixty nines exceed the largest float (about 3.4e38) and read as infinity. A 1 after 400 zeros is
// below the smallest float and reads as 0. A lone "." has no digits and reads as no value.
TEST(NumericEditTest, TextsReadAsNumbers) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        std::string text;
        std::optional<float> value;
    } cases[] = {
        {"1.5", 1.5f},
        {"5.", 5.0f},
        {".5", 0.5f},
        {"007", 7.0f},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1e5", std::nullopt}, // never in a clean text; not read as an exponent
        {std::string(60, '9'), inf},
        {"0." + std::string(400, '0') + "1", 0.0f},
        {std::string(400, '9'), inf},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumericEdit::ParseNumber(c.text), c.value) << c.text;
    }
}

// The popup does not exist until an accepted key arrives. It then lists every unit and starts on
// the edit's current unit.
TEST(NumericEditTest, TypingOpensThePopupOnTheCurrentUnit) {
    NumericEdit edit = FrequencyEdit("kHz");
    EXPECT_EQ(edit.Popup(), nullptr);
    EXPECT_FALSE(edit.Type(U'x'));
    EXPECT_EQ(edit.Popup(), nullptr) << "a refused character opens nothing";
    EXPECT_TRUE(edit.Type(U'1'));
    ASSERT_TRUE(edit.PopupShown());
    EXPECT_EQ(edit.Popup()->Items(), kUnits);
    EXPECT_EQ(edit.Popup()->SelectedText(), "kHz");
}

TEST(NumericEditTest, WithoutAPopupTheEditIsAPlainNumericEdit) {
    NumericEdit edit;
    edit.SetUnits(kUnits, "Hz");
    EXPECT_EQ(TypeText(edit, U"1.5"), "1.5");
    EXPECT_EQ(edit.Popup(), nullptr);
    for (const auto key :
         {NumericEdit::Key::Up, NumericEdit::Key::Down, NumericEdit::Key::Enter, NumericEdit::Key::Tab}) {
        // False means the key is left to the default handling. With no popup, the navigation keys
        // and Enter and Tab are never consumed.
        EXPECT_FALSE(edit.PressKey(key)) << "default handling";
    }
    EXPECT_EQ(edit.GetUnit(), "Hz");
}

// The selection stops at both ends of the list. "GHz" is not in the list, so the popup opens with
// nothing selected. From there Down selects the first unit and Up does nothing.
TEST(NumericEditTest, KeysMoveThePopupSelectionWithinTheList) {
    using Key = NumericEdit::Key;
    const struct {
        const char* start;
        std::vector<Key> keys;
        const char* selected;
        const char* why;
    } cases[] = {
        {"\u03bcHz", {Key::Up}, "\u03bcHz", "Up on the first unit keeps it"},
        {"MHz", {Key::Down}, "MHz", "Down on the last unit keeps it"},
        {"Hz", {Key::Up, Key::Up}, "\u03bcHz", "Up twice"},
        {"Hz", {Key::Down, Key::Up, Key::Down}, "kHz", "Down, Up, Down"},
        {"GHz", {Key::Up}, "", "Up without a selection does nothing"},
        {"GHz", {Key::Down}, "\u03bcHz", "Down without a selection selects the first unit"},
    };
    for (const auto& c : cases) {
        NumericEdit edit = FrequencyEdit(c.start);
        // Typing first, so that the popup exists before the keys are pressed.
        edit.Type(U'1');
        for (const Key key : c.keys) {
            EXPECT_TRUE(edit.PressKey(key)) << c.why;
        }
        EXPECT_EQ(edit.Popup()->SelectedText(), c.selected) << c.why;
        EXPECT_EQ(edit.GetUnit(), c.start) << c.why << ": the unit changes only when the popup closes";
    }
}

// Each case starts on "kHz" and presses Down once, so MHz is selected. Every way of closing the
// popup must store it. Enter is consumed (true). Tab returns false so focus can move on.
TEST(NumericEditTest, ClosingThePopupAppliesItsSelection) {
    using Key = NumericEdit::Key;
    const struct {
        const char* why;
        void (*close)(NumericEdit&);
        bool consumed;
    } cases[] = {
        {"Enter", [](NumericEdit& e) { EXPECT_TRUE(e.PressKey(Key::Enter)); }, true},
        {"Tab, which then moves on", [](NumericEdit& e) { EXPECT_FALSE(e.PressKey(Key::Tab)); }, false},
        {"another control takes the focus", [](NumericEdit& e) { e.FocusLost(); }, false},
        {"the dialog closes its popups", [](NumericEdit& e) { e.ClosePopup(); }, false},
    };
    for (const auto& c : cases) {
        NumericEdit edit = FrequencyEdit("kHz");
        edit.Type(U'2');
        edit.PressKey(Key::Down);
        c.close(edit);
        EXPECT_FALSE(edit.PopupShown()) << c.why;
        EXPECT_EQ(edit.GetUnit(), "MHz") << c.why;
    }
}

TEST(NumericEditTest, AClickOnAUnitPicksItAndClosesThePopup) {
    NumericEdit edit = FrequencyEdit("kHz");
    edit.Type(U'2');
    // Index 1 of kUnits is "mHz".
    edit.PickUnit(1);
    EXPECT_FALSE(edit.PopupShown());
    EXPECT_EQ(edit.GetUnit(), "mHz");
}

// "GHz" matches no item, so the popup has no selection, and closing it stores an empty unit.
TEST(NumericEditTest, ClosingWithoutASelectionEmptiesTheUnit) {
    NumericEdit edit = FrequencyEdit("GHz");
    edit.Type(U'2');
    EXPECT_EQ(edit.Popup()->SelectedText(), "");
    edit.ClosePopup();
    EXPECT_EQ(edit.GetUnit(), "");
}

TEST(NumericEditTest, KeysAfterThePopupClosedHaveTheirDefaultMeaning) {
    NumericEdit edit = FrequencyEdit("kHz");
    edit.Type(U'2');
    // Enter closes the popup with "kHz" still selected, so later keys find no popup.
    edit.PressKey(NumericEdit::Key::Enter);
    EXPECT_FALSE(edit.PressKey(NumericEdit::Key::Enter)) << "Enter reaches the dialog's default button";
    EXPECT_FALSE(edit.PressKey(NumericEdit::Key::Down));
    edit.FocusLost();
    EXPECT_EQ(edit.GetUnit(), "kHz");
}

TEST(NumericEditTest, EachOpeningStartsOnTheCurrentUnit) {
    NumericEdit edit = FrequencyEdit("kHz");
    edit.Type(U'2');
    edit.PressKey(NumericEdit::Key::Down);
    edit.PressKey(NumericEdit::Key::Enter);
    // SetUnit between openings decides where the next popup starts.
    edit.SetUnit("Hz");
    edit.Type(U'3');
    ASSERT_TRUE(edit.PopupShown());
    EXPECT_EQ(edit.Popup()->Items(), kUnits) << "a new popup, not the old list twice";
    EXPECT_EQ(edit.Popup()->SelectedText(), "Hz");
}

TEST(NumericEditTest, AUnitFromTheMenuHidesThePopupWithoutApplyingIt) {
    NumericEdit edit = FrequencyEdit("kHz");
    edit.Type(U'2');
    edit.PressKey(NumericEdit::Key::Down);
    // ChooseUnit sets "Hz" directly. The pending MHz selection in the popup is dropped, not
    // applied.
    edit.ChooseUnit("Hz");
    EXPECT_FALSE(edit.PopupShown());
    EXPECT_EQ(edit.GetUnit(), "Hz");
}

TEST(UnitPopupTest, StandsRightOfTheEditOneItemHeightPerItem) {
    const gdi::Rect edit{100, 30, 180, 52};
    // The frame starts at the edit's right edge and top, 40 wide. Its height is item height times
    // item count: 30 + 15 × 5 = 105, and 30 + 20 × 1 = 50.
    EXPECT_EQ(UnitPopup::Frame(edit, 15, 5), (gdi::Rect{180, 30, 220, 105}));
    EXPECT_EQ(UnitPopup::Frame(edit, 20, 1), (gdi::Rect{180, 30, 220, 50}));
    // With zero items the height is 40 (30 to 70) rather than zero.
    EXPECT_EQ(UnitPopup::Frame(edit, 15, 0), (gdi::Rect{180, 30, 220, 70})) << "not fitted while empty";
}

} // namespace
