#pragma once

#include "dsp/FilterType.h"
#include "dsp/FrequencyValue.h"
#include "platform/StringIds.h"
#include "shell/NumericEdit.h"
#include "workspace/FilterCutoff.h"

#include <cstdint>
#include <string>
#include <vector>

struct AnalysisSettings;
struct DspSampling;
class UserMessages;

// The rules of the filter settings dialog: the filter type list, which cut-off edits each type shows, the
// conversion between the edits' frequencies and the DSP library's factors for the loaded file's sampling,
// the range text, the checks on OK with their messages, and the choice remembered per type in the
// analysis settings. The dialog widget shows the list, the two numeric edits and the range text, and asks
// Accept() on OK; the caller then reads Type(), HighFactor(), LowFactor(), HighCutoff() and LowCutoff().
class FilterDialogModel {
public:
    // One entry of the type list: its text and the type.
    struct TypeItem {
        std::string text;
        FilterType type = FilterType::LowPass;
    };

    // The dialog's fixed texts in the user-interface language.
    struct Texts {
        std::string caption;
        std::string typeLabel;
        std::string highLabel;
        std::string lowLabel;
        std::string ok;
        std::string cancel;
    };

    // Which edit a refusal concerns, so the widget can put the focus there.
    enum class Field { None, High, Low };

    FilterDialogModel(AnalysisSettings& settings, UserMessages& messages);

    // The types sorted by name, as a sorted list shows them: Band, High, Low. The names are the same in both
    // languages, so a stored position means one type.
    static const std::vector<TypeItem>& TypeItems();
    static Texts LoadTexts();

    // The sampling the factors refer to: microseconds per sample and samples per display point.
    void SetSampling(float samplePeriodUs, int16_t samplesPerPoint);
    // The same from the workspace's sampling (the period narrowed to float; the samples per point keep
    // their bits in the 16-bit field).
    void SetSampling(const DspSampling& sampling);

    // At every showing: the allowed factor range is taken from the settings, the range text is built, the
    // remembered type is selected with its remembered factors, and both edits get the frequency units.
    void Open();
    // A type list selection: the type's edits show and its remembered factors appear as frequencies.
    // False (nothing changes) for a position outside the list.
    bool SelectType(int32_t position);
    // OK. Reads both edits, converts them to factors and checks them. A text that is not a number shows
    // "Enter a number." and stays as typed for correction; a factor outside [minFactor, maxFactor), or a unit
    // that is not a frequency unit, shows "Out of range", as does any OK while the sampling gives no
    // frequencies; a band-pass narrower than kMinimumBandFactors shows "Out of range" with the minimum band
    // (the factors are checked by CheckFilterFactors, as the command-line tool checks them). After a range
    // refusal the edits show the last accepted values of the type again. True when accepted: the type and
    // its factors are remembered and the results below are set.
    bool Accept();
    // Closes the popups of both edits (a click on the dialog's caption, the dialog moving).
    void ClosePopups();

    int32_t Position() const { return m_position; }
    FilterType Type() const { return m_type; }
    // The upper edit serves the low-pass and the band-pass, the lower edit the high-pass and the band-pass.
    bool HighVisible() const { return UsesHighCutoff(m_type); }
    bool LowVisible() const { return UsesLowCutoff(m_type); }
    NumericEdit& HighEdit() { return m_highEdit; }
    NumericEdit& LowEdit() { return m_lowEdit; }
    const NumericEdit& HighEdit() const { return m_highEdit; }
    const NumericEdit& LowEdit() const { return m_lowEdit; }
    // "Freq range: [..], (Upper limit - Lower limit) > .." for the sampling; shown in red.
    const std::string& RangeText() const { return m_rangeText; }
    // The edit the last refusal concerned.
    Field RefusedField() const { return m_refused; }

    // What OK hands to the workspace's filter.
    float HighFactor() const { return m_highFactor; }
    float LowFactor() const { return m_lowFactor; }
    FilterCutoff HighCutoff() const { return MakeCutoff(m_upper); }
    FilterCutoff LowCutoff() const { return MakeCutoff(m_lower); }

private:
    static FilterCutoff MakeCutoff(const FrequencyValue& frequency);
    std::string FrequencyText(float factor) const;
    void BuildRangeText();
    // Shows the factors as frequencies in the edits.
    void ShowFactors(float low, float high);
    // The remembered factors of the current type, shown again.
    void ShowRememberedFactors();
    // Whether the sampling gives frequencies at all (a positive, finite sample period).
    bool SamplingDefined() const;
    bool Refuse(StringId stringId, const std::string& detail, Field field);

    AnalysisSettings& m_settings;
    UserMessages& m_messages;
    NumericEdit m_highEdit;
    NumericEdit m_lowEdit;
    FrequencyValue m_upper{10.0f, 16};
    FrequencyValue m_lower{1.0f, 16};
    float m_highFactor = 0.0f;
    float m_lowFactor = 0.0f;
    int32_t m_position = 0;
    FilterType m_type = FilterType::BandPass;
    float m_minFactor = 0.0f;
    float m_maxFactor = 101.0f;
    float m_samplePeriodUs = 0.0f;
    int16_t m_samplesPerPoint = 0;
    std::string m_rangeText;
    Field m_refused = Field::None;
};
