#include "dsp/MeasureResult.h"

#include "platform/StringTable.h"

#include <array>

namespace {

// String-table id of each parameter code's name.
constexpr std::array<int, 27> kParamNameIds = {213, 214, 210, 211, 212, 208, 215, 207, 209,
                                               219, 220, 222, 221, 196, 197, 198, 199, 200,
                                               201, 223, 203, 202, 217, 216, 218, 204, 205};

} // namespace

std::string MeasureParamName(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(kParamNameIds.size())) {
        return {};
    }
    return LoadString(kParamNameIds[static_cast<size_t>(code)]);
}
