/*
 * Runs the start-up steps in a fixed order and collects their outcomes in a StartupResult. It
 * clears the workspace section, picks the language, prepares the CSV folder, loads the analysis
 * state and sets the Portuguese number mode.
 */
#include "appcore/Startup.h"

#include "appcore/AppPaths.h"
#include "appcore/LanguageSetting.h"
#include "appcore/NumberLocale.h"

std::string CommandLineFile(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // The first non-empty argument that does not start with "-" is taken as the file; options
        // are skipped.
        if (!argument.empty() && argument[0] != '-') {
            return argument;
        }
    }
    return {};
}

StartupResult RunStartup(StartupEnvironment& environment) {
    StartupResult result;
    environment.settings.DeleteSection(settings::kWorkspaceSection);
    result.uiLanguage = SelectUiLanguage(environment.settings);
    result.commandLineFile = CommandLineFile(environment.arguments);

    result.csvFolder = CsvFolder(environment.env);
    if (!result.csvFolder.empty() && !IsDirectory(result.csvFolder)) {
        CreateDirectories(result.csvFolder);
    }
    // The folder is checked again after creation, so a failed CreateDirectories or an empty folder
    // reports false.
    result.csvFolderReady = IsDirectory(result.csvFolder);

    result.stateLoaded = LoadState(result.analysis, environment.stateDirectory);

    result.systemLanguageId = SystemLanguageId(environment.env);
    result.portugueseMode = PortugueseModeOf(result.systemLanguageId);
    SetPortugueseMode(result.portugueseMode);
    result.numberFormatApplied =
        environment.applyNumberFormat ? ApplyNumberFormat(result.portugueseMode) : false;
    return result;
}
