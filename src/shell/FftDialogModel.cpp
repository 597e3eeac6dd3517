#include "shell/FftDialogModel.h"

#include "appcore/AnalysisSettings.h"
#include "dsp/ALG.h"
#include "platform/StringTable.h"

#include <algorithm>

namespace {

std::vector<FftDialogModel::Item> SortedItems() {
    // Added in this order to a sorted list.
    std::vector<FftDialogModel::Item> items;
    for (const int32_t window : {kFftHamming, kFftHanning, kFftBlackman, kFftRectangle}) {
        items.push_back({FftWindowName(window), window});
    }
    std::stable_sort(
        items.begin(), items.end(),
        [](const FftDialogModel::Item& a, const FftDialogModel::Item& b) { return a.text < b.text; });
    return items;
}

} // namespace

FftDialogModel::FftDialogModel(AnalysisSettings& settings) : m_settings(settings) {}

const std::vector<FftDialogModel::Item>& FftDialogModel::Items() {
    static const std::vector<Item> items = SortedItems();
    return items;
}

FftDialogModel::Texts FftDialogModel::LoadTexts() {
    return {LoadString(StringId::FftCaption), LoadString(StringId::FftWindowLabel),
            LoadString(StringId::FftScaleLinear), LoadString(StringId::Ok), LoadString(StringId::Cancel)};
}

void FftDialogModel::Open() {
    const int32_t count = static_cast<int32_t>(Items().size());
    m_position =
        m_settings.fftWindowIndex >= 0 && m_settings.fftWindowIndex < count ? m_settings.fftWindowIndex : 0;
    m_window = Items()[static_cast<size_t>(m_position)].window;
}

bool FftDialogModel::Select(int32_t position) {
    if (position < 0 || position >= static_cast<int32_t>(Items().size())) {
        return false;
    }
    m_position = position;
    m_window = Items()[static_cast<size_t>(position)].window;
    m_settings.fftWindowIndex = position;
    return true;
}
