#include "platform/Language.h"

namespace {
uint16_t g_uiLanguage = 0;
}

uint16_t UiLanguage() {
    return g_uiLanguage;
}

void SetUiLanguage(uint16_t language) {
    g_uiLanguage = language;
}
