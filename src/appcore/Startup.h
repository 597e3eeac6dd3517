#pragma once

#include "appcore/AnalysisSettings.h"
#include "appcore/Environment.h"
#include "appcore/SettingsStore.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What start-up reads from the outside world. The desktop shell passes the real store, environment and
// working directory; tests pass fakes.
struct StartupEnvironment {
    StartupEnvironment(SettingsStore& store, EnvironmentLookup lookup)
        : settings(store), env(std::move(lookup)) {}

    SettingsStore& settings;
    EnvironmentLookup env;
    std::string stateDirectory = ".";   // where "sl_state.bin" lives: the working directory
    std::vector<std::string> arguments; // command-line arguments after the program name
    bool applyNumberFormat = true;      // whether to change the C library's numeric locale
};

// What the window steps and the rest of the program need from start-up.
struct StartupResult {
    uint16_t uiLanguage = 0;          // 1033 or 2052, also set as the process-wide UiLanguage
    std::string commandLineFile;      // the file to open one second after the first resize; may be empty
    std::string csvFolder;            // the default export folder; empty when there is none
    bool csvFolderReady = false;      // csvFolder exists as a directory
    AnalysisSettings analysis;        // defaults, overwritten by the state file when there is one
    bool stateLoaded = false;         // a state file was read
    uint16_t systemLanguageId = 0;    // from the locale environment: 1046, 2070, 2052 or 1033
    int portugueseMode = 0;           // also set as the process-wide PortugueseMode
    bool numberFormatApplied = false; // the numeric locale matches the mode (false: no Portuguese locale)
};

// The file named on the command line: the first argument that is not an option (does not start with "-").
std::string CommandLineFile(const std::vector<std::string>& arguments);

// The toolkit-free part of start-up, in order: clear the "Workspace" settings section (every start begins
// without a stored export folder or layout), choose the user-interface language, take the command-line
// file, find the CSV folder and create it when missing (a failure is silent: exports then fail when they
// create their file), load the state file, and set the Portuguese mode with its number format. The shell
// creates and shows its windows between the language and the folder steps.
StartupResult RunStartup(StartupEnvironment& environment);
