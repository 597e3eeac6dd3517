#include "shell/AboutTexts.h"

#include "platform/StringTable.h"

AboutTexts LoadAboutTexts(const std::string& version) {
    return {LoadString(StringId::AboutCaption), LoadString(StringId::AboutProgramName),
            LoadString(StringId::VersionLabel) + version, LoadString(StringId::AboutNotice),
            LoadString(StringId::Ok)};
}
