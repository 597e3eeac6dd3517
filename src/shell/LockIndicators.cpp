#include "shell/LockIndicators.h"

#include "platform/StringTable.h"

namespace {

constexpr int kCapsText = 59137;
constexpr int kNumText = 59138;
constexpr int kScrollText = 59139;

std::string TextWhileOn(bool on, int id) {
    return on ? LoadString(id) : std::string();
}

} // namespace

std::array<std::string, 3> LockIndicatorTexts(const LockKeys& keys) {
    return {TextWhileOn(keys.capsLock, kCapsText), TextWhileOn(keys.numLock, kNumText),
            TextWhileOn(keys.scrollLock, kScrollText)};
}
