#include "shell/LockIndicators.h"

#include "platform/StringTable.h"

namespace {

std::string TextWhileOn(bool on, StringId id) {
    return on ? LoadString(id) : std::string();
}

} // namespace

std::array<std::string, 3> LockIndicatorTexts(const LockKeys& keys) {
    return {TextWhileOn(keys.capsLock, StringId::IndicatorCaps),
            TextWhileOn(keys.numLock, StringId::IndicatorNum),
            TextWhileOn(keys.scrollLock, StringId::IndicatorScroll)};
}
