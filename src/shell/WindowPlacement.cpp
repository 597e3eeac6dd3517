#include "shell/WindowPlacement.h"

#include <algorithm>

gdi::Size FirstWindowSize(gdi::Size preferred, gdi::Size minimum, gdi::Size available, gdi::Size frame) {
    const auto fit = [](int32_t wanted, int32_t smallest, int32_t room) {
        return std::max(smallest, std::min(wanted, room));
    };
    return {fit(preferred.cx, minimum.cx, available.cx - std::max(0, frame.cx)),
            fit(preferred.cy, minimum.cy, available.cy - std::max(0, frame.cy))};
}
