#include "appcore/AnalysisSettings.h"
#include "dsp/DspSampling.h"
#include "platform/Language.h"
#include "platform/UserMessages.h"
#include "shell/FilterDialogModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One microsecond per sample: the Nyquist frequency of 500 kHz is factor 100, so factor f is 5 f kHz.
constexpr float kSamplePeriodUs = 1.0f;

class LanguageGuard {
public:
    explicit LanguageGuard(uint16_t language) : m_saved(UiLanguage()) { SetUiLanguage(language); }
    ~LanguageGuard() { SetUiLanguage(m_saved); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    uint16_t m_saved;
};

// Positions of the sorted type list.
constexpr int32_t kBandPosition = 0;
constexpr int32_t kHighPosition = 1;
constexpr int32_t kLowPosition = 2;

class FilterDialogModelTest : public ::testing::Test {
protected:
    FilterDialogModelTest() : model(settings, messages) { model.SetSampling(kSamplePeriodUs, 1); }

    void Show(int32_t position) {
        model.Open();
        ASSERT_TRUE(model.SelectType(position));
    }
    static void Enter(NumericEdit& edit, const std::string& text, const std::string& unit) {
        edit.SetText(text);
        edit.SetUnit(unit);
    }
    std::string LastMessage() const { return messages.Boxes().empty() ? "" : messages.Boxes().back().text; }

    AnalysisSettings settings;
    RecordingUserMessages messages;
    FilterDialogModel model;
};

TEST_F(FilterDialogModelTest, TypesAreListedByNameWithTheirCodes) {
    const auto& items = FilterDialogModel::TypeItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[kBandPosition].text, "Band");
    EXPECT_EQ(items[kBandPosition].type, FilterType::BandPass);
    EXPECT_EQ(items[kHighPosition].text, "High");
    EXPECT_EQ(items[kHighPosition].type, FilterType::HighPass);
    EXPECT_EQ(items[kLowPosition].text, "Low");
    EXPECT_EQ(items[kLowPosition].type, FilterType::LowPass);
}

TEST_F(FilterDialogModelTest, FirstUseShowsTheBandPassWithDefaultFactorsAsFrequencies) {
    model.Open();
    EXPECT_EQ(model.Position(), kBandPosition);
    EXPECT_EQ(model.Type(), FilterType::BandPass);
    EXPECT_TRUE(model.HighVisible());
    EXPECT_TRUE(model.LowVisible());
    EXPECT_EQ(model.HighEdit().Text(), "475"); // factor 95
    EXPECT_EQ(model.HighEdit().GetUnit(), "kHz");
    EXPECT_EQ(model.LowEdit().Text(), "25"); // factor 5
    EXPECT_EQ(model.LowEdit().GetUnit(), "kHz");
    EXPECT_EQ(model.HighEdit().UnitChoices(),
              (std::vector<std::string>{"\u03bcHz", "mHz", "Hz", "kHz", "MHz"}));
    EXPECT_TRUE(messages.Empty());
}

TEST_F(FilterDialogModelTest, EachTypeShowsItsEditsAndRememberedFactors) {
    settings.lowPassFactors = {60.0f, 2.0f};
    settings.highPassFactors = {80.0f, 0.1f};
    const struct {
        int32_t position;
        bool highVisible;
        bool lowVisible;
        const char* high;
        const char* highUnit;
        const char* low;
        const char* lowUnit;
    } cases[] = {
        {kBandPosition, true, true, "475", "kHz", "25", "kHz"}, // never accepted: 95 and 5
        {kHighPosition, false, true, "400", "kHz", "500", "Hz"},
        {kLowPosition, true, false, "300", "kHz", "10", "kHz"},
    };
    model.Open();
    for (const auto& c : cases) {
        ASSERT_TRUE(model.SelectType(c.position));
        EXPECT_EQ(model.HighVisible(), c.highVisible) << c.position;
        EXPECT_EQ(model.LowVisible(), c.lowVisible) << c.position;
        EXPECT_EQ(model.HighEdit().Text(), c.high) << c.position;
        EXPECT_EQ(model.HighEdit().GetUnit(), c.highUnit) << c.position;
        EXPECT_EQ(model.LowEdit().Text(), c.low) << c.position;
        EXPECT_EQ(model.LowEdit().GetUnit(), c.lowUnit) << c.position;
    }
    EXPECT_FALSE(model.SelectType(3));
    EXPECT_EQ(model.Position(), kLowPosition);
}

TEST_F(FilterDialogModelTest, StoredFactorsOutsideTheRangeAreBroughtIntoIt) {
    settings.bandFactors = {150.0f, -3.0f};
    model.Open();
    EXPECT_EQ(model.HighEdit().Text(), "500"); // maxFactor - 1 = 100
    EXPECT_EQ(model.LowEdit().Text(), "0");    // minFactor
}

TEST_F(FilterDialogModelTest, OkChecksTheFactorsAgainstTheRangeAndTheBandWidth) {
    const char* outOfRange = "Out of range";
    const char* tooNarrow = "Out of range\nThe upper limit must lie at least 50kHz above the lower limit.";
    const struct {
        int32_t position;
        const char* high;
        const char* highUnit;
        const char* low;
        const char* lowUnit;
        const char* message; // null when accepted
        float highFactor;
        float lowFactor;
        const char* why;
    } cases[] = {
        {kLowPosition, "500", "kHz", "25", "kHz", nullptr, 100.0f, 5.0f, "factor 100 is below 101"},
        {kLowPosition, "0.5", "MHz", "25", "kHz", nullptr, 100.0f, 5.0f, "the unit scales the number"},
        {kLowPosition, "505", "kHz", "25", "kHz", outOfRange, 0, 0, "factor 101"},
        {kLowPosition, "1", "GHz", "25", "kHz", outOfRange, 0, 0, "not a frequency unit"},
        {kLowPosition, "99999999999999999999999999999999999999999", "Hz", "25", "kHz", outOfRange, 0, 0,
         "beyond the float range"},
        {kHighPosition, "475", "kHz", "0", "\u03bcHz", nullptr, 95.0f, 0.0f,
         "factor 0 is the smallest allowed"},
        {kHighPosition, "475", "kHz", "600", "kHz", outOfRange, 0, 0, "the lower cut-off beyond the range"},
        {kBandPosition, "250", "kHz", "200", "kHz", nullptr, 50.0f, 40.0f, "band of exactly 10"},
        {kBandPosition, "250", "kHz", "205", "kHz", tooNarrow, 0, 0, "band of 9"},
        {kBandPosition, "200", "kHz", "250", "kHz", tooNarrow, 0, 0, "upper below lower"},
        {kBandPosition, "500", "kHz", "505", "kHz", outOfRange, 0, 0, "range before band width"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        AnalysisSettings fresh;
        settings = fresh;
        messages.Clear();
        Show(c.position);
        Enter(model.HighEdit(), c.high, c.highUnit);
        Enter(model.LowEdit(), c.low, c.lowUnit);
        const bool accepted = model.Accept();
        EXPECT_EQ(accepted, c.message == nullptr);
        if (c.message == nullptr) {
            EXPECT_TRUE(messages.Empty());
            EXPECT_FLOAT_EQ(model.HighFactor(), c.highFactor);
            EXPECT_FLOAT_EQ(model.LowFactor(), c.lowFactor);
            continue;
        }
        ASSERT_EQ(messages.Boxes().size(), 1u);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(settings, fresh) << "nothing is remembered";
    }
}

TEST_F(FilterDialogModelTest, RefusalsAreWarningsCaptionedWithTheApplicationTitle) {
    Show(kLowPosition);
    Enter(model.HighEdit(), "600", "kHz");
    EXPECT_FALSE(model.Accept());
    ASSERT_EQ(messages.Boxes().size(), 1u);
    EXPECT_EQ(messages.Boxes()[0].caption, "Scopeline");
    EXPECT_EQ(messages.Boxes()[0].flags, kMbOk | kMbIconExclamation | kMbSystemModal);
    EXPECT_EQ(model.RefusedField(), FilterDialogModel::Field::High);
}

TEST_F(FilterDialogModelTest, AfterARangeRefusalTheEditsShowTheLastAcceptedValues) {
    settings.bandFactors = {60.0f, 20.0f};
    Show(kBandPosition);
    Enter(model.HighEdit(), "1", "MHz");
    Enter(model.LowEdit(), "7", "Hz");
    EXPECT_FALSE(model.Accept());
    EXPECT_EQ(model.HighEdit().Text(), "300");
    EXPECT_EQ(model.HighEdit().GetUnit(), "kHz");
    EXPECT_EQ(model.LowEdit().Text(), "100");
    EXPECT_EQ(model.LowEdit().GetUnit(), "kHz");
}

TEST_F(FilterDialogModelTest, AnAcceptedChoiceIsRememberedAndHandedOut) {
    Show(kHighPosition);
    Enter(model.LowEdit(), "12.5", "kHz");
    ASSERT_TRUE(model.Accept());
    EXPECT_EQ(settings.filterTypeIndex, kHighPosition);
    EXPECT_FLOAT_EQ(settings.highPassFactors.low, 2.5f);
    EXPECT_FLOAT_EQ(settings.highPassFactors.high, 95.0f);
    EXPECT_EQ(model.Type(), FilterType::HighPass);
    EXPECT_FLOAT_EQ(model.LowFactor(), 2.5f);
    EXPECT_FLOAT_EQ(model.HighFactor(), 95.0f);
    const FilterCutoff low = model.LowCutoff();
    EXPECT_DOUBLE_EQ(low.value, 12.5);
    EXPECT_EQ(low.code, 16);
    EXPECT_EQ(low.unit, "kHz");
    const FilterCutoff high = model.HighCutoff();
    EXPECT_DOUBLE_EQ(high.value, 475.0);
    EXPECT_EQ(high.unit, "kHz");

    // The next showing starts on the accepted type with its factors; the other types keep theirs.
    FilterDialogModel next(settings, messages);
    next.SetSampling(kSamplePeriodUs, 1);
    next.Open();
    EXPECT_EQ(next.Position(), kHighPosition);
    EXPECT_EQ(next.LowEdit().Text(), "12.5");
    next.SelectType(kLowPosition);
    EXPECT_EQ(next.HighEdit().Text(), "475");
    EXPECT_EQ(next.LowEdit().Text(), "25");
}

TEST_F(FilterDialogModelTest, CancelKeepsTheSettings) {
    const AnalysisSettings before = settings;
    Show(kLowPosition);
    Enter(model.HighEdit(), "100", "kHz");
    // The dialog closes without Accept.
    EXPECT_EQ(settings, before);
}

TEST_F(FilterDialogModelTest, TextThatIsNoNumberIsRefusedAndKept) {
    const struct {
        const char* high;
        const char* low;
        FilterDialogModel::Field field;
    } cases[] = {
        {"", "25", FilterDialogModel::Field::High},
        {".", "25", FilterDialogModel::Field::High},
        {"475", "", FilterDialogModel::Field::Low},
        {"", "", FilterDialogModel::Field::High}, // reading stops at the first
    };
    for (const auto& c : cases) {
        messages.Clear();
        Show(kBandPosition);
        Enter(model.HighEdit(), c.high, "kHz");
        Enter(model.LowEdit(), c.low, "kHz");
        EXPECT_FALSE(model.Accept());
        ASSERT_EQ(messages.Boxes().size(), 1u);
        EXPECT_EQ(LastMessage(), "Enter a number.");
        EXPECT_EQ(model.RefusedField(), c.field);
        EXPECT_EQ(model.HighEdit().Text(), c.high) << "the typed text stays for correction";
        EXPECT_EQ(model.LowEdit().Text(), c.low);
        EXPECT_EQ(settings.filterTypeIndex, 0);
    }
}

TEST_F(FilterDialogModelTest, TheAllowedRangeComesFromTheSettingsAtEachShowing) {
    Show(kLowPosition);
    settings.minFactor = 10.0f;
    settings.maxFactor = 51.0f;
    model.Open();
    ASSERT_TRUE(model.SelectType(kLowPosition));
    EXPECT_EQ(model.HighEdit().Text(), "250") << "95 is outside [10, 51): max - 1";
    EXPECT_EQ(model.LowEdit().Text(), "50") << "5 is outside: min";
    Enter(model.HighEdit(), "255", "kHz");
    EXPECT_FALSE(model.Accept()) << "factor 51";
    Enter(model.HighEdit(), "200", "kHz");
    Enter(model.LowEdit(), "45", "kHz");
    EXPECT_FALSE(model.Accept()) << "factor 9, below the minimum";
    Enter(model.LowEdit(), "50", "kHz");
    EXPECT_TRUE(model.Accept());
}

TEST_F(FilterDialogModelTest, WithoutASamplePeriodEveryOkIsRefused) {
    // Every frequency would read as factor 0, whatever was typed.
    for (const float period : {0.0f, -1.0f}) {
        messages.Clear();
        model.SetSampling(period, 1);
        Show(kLowPosition);
        Enter(model.HighEdit(), "10", "kHz");
        EXPECT_FALSE(model.Accept()) << period;
        EXPECT_EQ(LastMessage(), "Out of range") << period;
        EXPECT_EQ(settings, AnalysisSettings{});
    }
}

TEST_F(FilterDialogModelTest, TheRangeTextNamesTheLimitsAndTheBandWidth) {
    {
        LanguageGuard guard(kLangEnglish);
        model.Open();
        // The format is the same in both languages, full-width colon and parentheses included.
        EXPECT_EQ(model.RangeText(), "Freq range：[0\u03bcHz,500kHz], （Upper limit - Lower limit）> 50kHz");
    }
    LanguageGuard guard(kLangChineseSimplified);
    model.SetSampling(0.1f, 1); // 5 MHz Nyquist
    model.Open();
    EXPECT_EQ(model.RangeText(), "频率范围：[0\u03bcHz,5MHz], （上限频率 - 下限频率）> 500kHz");
}

TEST_F(FilterDialogModelTest, TheWorkspaceSamplingIsNarrowedToTheDialogsFields) {
    DspSampling sampling;
    sampling.samplePeriodUs = 0.01; // 50 MHz Nyquist
    sampling.samplesPerPoint = 40000;
    model.SetSampling(sampling);
    model.Open();
    EXPECT_EQ(model.HighEdit().Text(), "47.5");
    EXPECT_EQ(model.HighEdit().GetUnit(), "MHz");
}

TEST_F(FilterDialogModelTest, OpeningClosesAPopupLeftOpen) {
    Show(kBandPosition);
    model.HighEdit().Type(U'1');
    ASSERT_TRUE(model.HighEdit().PopupShown());
    model.Open();
    EXPECT_FALSE(model.HighEdit().PopupShown());
    EXPECT_EQ(model.HighEdit().GetUnit(), "kHz");
}

TEST_F(FilterDialogModelTest, TextsFollowTheLanguage) {
    const struct {
        uint16_t language;
        FilterDialogModel::Texts texts;
    } cases[] = {
        {kLangEnglish, {"Filter params config:", "Filter type:", "Freq high:", "Freq low:", "OK", "Cancel"}},
        {kLangChineseSimplified,
         {"滤波参数设置：", "滤波类型：", "上限频率：", "下限频率：", "确定", "退出"}},
    };
    for (const auto& c : cases) {
        LanguageGuard guard(c.language);
        const FilterDialogModel::Texts texts = FilterDialogModel::LoadTexts();
        EXPECT_EQ(texts.caption, c.texts.caption);
        EXPECT_EQ(texts.typeLabel, c.texts.typeLabel);
        EXPECT_EQ(texts.highLabel, c.texts.highLabel);
        EXPECT_EQ(texts.lowLabel, c.texts.lowLabel);
        EXPECT_EQ(texts.ok, c.texts.ok);
        EXPECT_EQ(texts.cancel, c.texts.cancel);
    }
}

} // namespace
