#include "shell/FilterDialogModel.h"

#include "appcore/AnalysisSettings.h"
#include "dsp/ALG.h"
#include "dsp/DspSampling.h"
#include "dsp/FilterFactors.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "platform/UserMessages.h"
#include "units/UnitRegistry.h"

#include <algorithm>
#include <optional>

namespace {

// Replaces "%1" ... "%9" in `text` by the arguments; a placeholder without an argument stays as it is.
std::string FillPlaceholders(const std::string& text, const std::vector<std::string>& args) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t arg = static_cast<size_t>(text[i + 1] - '1');
            if (arg < args.size()) {
                result += args[arg];
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

std::vector<FilterDialogModel::TypeItem> SortedTypes() {
    // Added in this order to a sorted list.
    std::vector<FilterDialogModel::TypeItem> items = {
        {"Low", FilterType::LowPass}, {"Band", FilterType::BandPass}, {"High", FilterType::HighPass}};
    std::stable_sort(items.begin(), items.end(),
                     [](const FilterDialogModel::TypeItem& a, const FilterDialogModel::TypeItem& b) {
                         return a.text < b.text;
                     });
    return items;
}

} // namespace

FilterDialogModel::FilterDialogModel(AnalysisSettings& settings, UserMessages& messages)
    : m_settings(settings), m_messages(messages), m_minFactor(settings.minFactor),
      m_maxFactor(settings.maxFactor) {
    m_highEdit.SetPopupEnabled(true);
    m_lowEdit.SetPopupEnabled(true);
}

const std::vector<FilterDialogModel::TypeItem>& FilterDialogModel::TypeItems() {
    static const std::vector<TypeItem> items = SortedTypes();
    return items;
}

FilterDialogModel::Texts FilterDialogModel::LoadTexts() {
    return {LoadString(StringId::FilterCaption),
            LoadString(StringId::FilterTypeLabel),
            LoadString(StringId::FilterFreqHighLabel),
            LoadString(StringId::FilterFreqLowLabel),
            LoadString(StringId::Ok),
            LoadString(StringId::FilterCancel)};
}

void FilterDialogModel::SetSampling(float samplePeriodUs, int16_t samplesPerPoint) {
    m_samplePeriodUs = samplePeriodUs;
    m_samplesPerPoint = samplesPerPoint;
}

void FilterDialogModel::SetSampling(const DspSampling& sampling) {
    SetSampling(static_cast<float>(sampling.samplePeriodUs), static_cast<int16_t>(sampling.samplesPerPoint));
}

void FilterDialogModel::Open() {
    // Taken at every showing, so a range loaded from the state file after start-up applies here as it does
    // in the settings' own GetFactors.
    m_minFactor = m_settings.minFactor;
    m_maxFactor = m_settings.maxFactor;
    m_refused = Field::None;
    m_highEdit.ClosePopup();
    m_lowEdit.ClosePopup();
    BuildRangeText();
    const int32_t count = static_cast<int32_t>(TypeItems().size());
    const int32_t stored = m_settings.filterTypeIndex;
    SelectType(stored >= 0 && stored < count ? stored : 0);
    const UnitRegistry& registry = TheUnitRegistry();
    m_highEdit.SetUnits(registry.Texts(UnitFamily::frequency),
                        registry.TextOf(UnitFamily::frequency, m_upper.code));
    m_lowEdit.SetUnits(registry.Texts(UnitFamily::frequency),
                       registry.TextOf(UnitFamily::frequency, m_lower.code));
}

bool FilterDialogModel::SelectType(int32_t position) {
    if (position < 0 || position >= static_cast<int32_t>(TypeItems().size())) {
        return false;
    }
    m_position = position;
    m_type = TypeItems()[static_cast<size_t>(position)].type;
    ShowRememberedFactors();
    return true;
}

bool FilterDialogModel::Accept() {
    m_refused = Field::None;
    // The upper edit is read first; the first text that is no number stops the reading.
    const std::optional<float> high = NumericEdit::ParseNumber(m_highEdit.Text());
    if (!high) {
        return Refuse(StringId::EnterANumber, {}, Field::High);
    }
    const std::optional<float> low = NumericEdit::ParseNumber(m_lowEdit.Text());
    if (!low) {
        return Refuse(StringId::EnterANumber, {}, Field::Low);
    }
    const UnitRegistry& registry = TheUnitRegistry();
    const std::optional<int32_t> highCode = registry.CodeOf(UnitFamily::frequency, m_highEdit.GetUnit());
    const std::optional<int32_t> lowCode = registry.CodeOf(UnitFamily::frequency, m_lowEdit.GetUnit());
    if (!highCode || !lowCode) {
        // An edit whose popup closed without a selection has no unit; its number means no frequency.
        Refuse(StringId::OutOfRange, {}, highCode ? Field::Low : Field::High);
        ShowRememberedFactors();
        return false;
    }
    if (!SamplingDefined()) {
        // Without a sample period every frequency would read as factor 0 and the typed values be lost.
        Refuse(StringId::OutOfRange, {}, Field::High);
        ShowRememberedFactors();
        return false;
    }
    const FrequencyValue upper{*high, *highCode};
    const FrequencyValue lower{*low, *lowCode};
    const float highFactor = ALG::FrequencyToFactor(m_samplePeriodUs, m_samplesPerPoint, upper);
    const float lowFactor = ALG::FrequencyToFactor(m_samplePeriodUs, m_samplesPerPoint, lower);
    switch (CheckFilterFactors(m_type, highFactor, lowFactor, m_minFactor, m_maxFactor)) {
    case FilterFactorProblem::None:
        break;
    case FilterFactorProblem::HighOutOfRange:
        Refuse(StringId::OutOfRange, {}, Field::High);
        ShowRememberedFactors();
        return false;
    case FilterFactorProblem::LowOutOfRange:
        Refuse(StringId::OutOfRange, {}, Field::Low);
        ShowRememberedFactors();
        return false;
    case FilterFactorProblem::BandTooNarrow:
        Refuse(
            StringId::OutOfRange,
            FillPlaceholders(LoadString(StringId::FilterBandTooNarrow), {FrequencyText(kMinimumBandFactors)}),
            Field::High);
        ShowRememberedFactors();
        return false;
    }
    m_upper = upper;
    m_lower = lower;
    m_highFactor = highFactor;
    m_lowFactor = lowFactor;
    m_settings.filterTypeIndex = m_position;
    m_settings.SetFactors(m_type, lowFactor, highFactor);
    return true;
}

void FilterDialogModel::ClosePopups() {
    m_highEdit.ClosePopup();
    m_lowEdit.ClosePopup();
}

FilterCutoff FilterDialogModel::MakeCutoff(const FrequencyValue& frequency) {
    return {frequency.value, frequency.code, TheUnitRegistry().TextOf(UnitFamily::frequency, frequency.code)};
}

std::string FilterDialogModel::FrequencyText(float factor) const {
    FrequencyValue frequency;
    ALG::FactorToFrequency(m_samplePeriodUs, m_samplesPerPoint, factor, frequency);
    return StringPrintf("%g%s", static_cast<double>(frequency.value),
                        TheUnitRegistry().TextOf(UnitFamily::frequency, frequency.code).c_str());
}

void FilterDialogModel::BuildRangeText() {
    m_rangeText = FillPlaceholders(LoadString(StringId::FilterRangeTemplate),
                                   {LoadString(StringId::FreqRange), FrequencyText(m_minFactor),
                                    FrequencyText(m_maxFactor - 1.0f), LoadString(StringId::UpperLimit),
                                    LoadString(StringId::LowerLimit), FrequencyText(kMinimumBandFactors)});
}

void FilterDialogModel::ShowFactors(float low, float high) {
    m_lowFactor = low;
    m_highFactor = high;
    ALG::FactorToFrequency(m_samplePeriodUs, m_samplesPerPoint, high, m_upper);
    ALG::FactorToFrequency(m_samplePeriodUs, m_samplesPerPoint, low, m_lower);
    const UnitRegistry& registry = TheUnitRegistry();
    m_highEdit.SetUnit(registry.TextOf(UnitFamily::frequency, m_upper.code));
    m_highEdit.SetText(NumericEdit::FormatNumber(m_upper.value));
    m_lowEdit.SetUnit(registry.TextOf(UnitFamily::frequency, m_lower.code));
    m_lowEdit.SetText(NumericEdit::FormatNumber(m_lower.value));
}

void FilterDialogModel::ShowRememberedFactors() {
    float low = 0.0f;
    float high = 0.0f;
    m_settings.GetFactors(m_type, low, high);
    ShowFactors(low, high);
}

bool FilterDialogModel::SamplingDefined() const {
    FrequencyValue nyquist;
    ALG::FactorToFrequency(m_samplePeriodUs, m_samplesPerPoint, 100.0f, nyquist);
    return nyquist.value > 0.0f;
}

bool FilterDialogModel::Refuse(StringId stringId, const std::string& detail, Field field) {
    m_refused = field;
    const std::string text = detail.empty() ? LoadString(stringId) : LoadString(stringId) + "\n" + detail;
    ShowMessage(m_messages, text, std::nullopt, kMbOk | kMbIconExclamation);
    return false;
}
