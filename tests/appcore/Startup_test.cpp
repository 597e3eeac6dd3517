/*
 * Tests RunStartup against an in-memory settings store, a fixed map of environment variables and
 * temporary folders. Each test checks both the returned StartupResult and the process-wide UI
 * language and Portuguese mode that start-up sets. Every test first builds a ProcessStateGuard, so
 * both process values go back to what they were before it and the next test starts from the same
 * state. The first test supplies every input at once, the second supplies none, and the third
 * steps through locale strings to tie each one to a system language id and a Portuguese mode.
 */
#include "appcore/Startup.h"

#include "appcore/NumberLocale.h"
#include "platform/Language.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Restores the process-wide values start-up sets.
class ProcessStateGuard {
public:
    // Both values are read when the guard is built, so the guard has to exist before RunStartup
    // changes them.
    ProcessStateGuard() : m_language(UiLanguage()), m_mode(PortugueseMode()) {}
    // The destructor also runs when an ASSERT leaves the test body early, so a failed test still
    // restores the process state.
    ~ProcessStateGuard() {
        SetUiLanguage(m_language);
        SetPortugueseMode(m_mode);
    }
    // Copying is deleted so that one snapshot is restored exactly once.
    ProcessStateGuard(const ProcessStateGuard&) = delete;
    ProcessStateGuard& operator=(const ProcessStateGuard&) = delete;

private:
    uint16_t m_language;
    int m_mode;
};

// A fake HOME with a Documents folder lets start-up create its CSV folder there. The settings keys
// the test writes show which ones start-up removes and which one it only reads.
TEST(StartupTest, RunsEveryStepWithFakeSettingsLocaleAndFolders) {
    ProcessStateGuard guard;
    TempDir home;
    TempDir work;
    // Without this folder start-up reports no CSV folder, as the defaults test shows.
    fs::create_directories(home.Path() + "/Documents");
    // 20-byte state file: filter type 1 and band factors 60/30, high-pass 70/20.
    ASSERT_TRUE(WriteBytes(
        work.File("sl_state.bin"),
        std::string("\x01\x00\x00\x00\x00\x00\x70\x42\x00\x00\xF0\x41\x00\x00\x8C\x42\x00\x00\xA0\x41", 20)));

    InMemorySettingsStore store;
    // These three values are set only so the checks after RunStartup can show that start-up
    // deletes all three.
    store.SetString("Workspace", "SL_CSV_SAV_PATH", "/somewhere/else");
    store.SetInt("Workspace", "ApplicationLook", 216);
    store.SetInt("Workspace/ControlBars", "Visible", 1);
    // The mixed-case value still gives kLangChineseSimplified, per the expectations below.
    store.SetLanguageValue("ZH-hans");

    // The environment is a fixed map, so the real process environment does not reach start-up.
    StartupEnvironment environment(store, FixedEnvironment({{"HOME", home.Path()}, {"LANG", "pt_BR.UTF-8"}}));
    environment.stateDirectory = work.Path();
    // The option is skipped and only the first file path becomes commandLineFile; "other.sav" is
    // ignored.
    environment.arguments = {"--verbose", "/data/capture.sav", "other.sav"};
    // Off here so the test does not change the process number format; numberFormatApplied must
    // then be false.
    environment.applyNumberFormat = false;

    const StartupResult result = RunStartup(environment);

    EXPECT_EQ(store.GetString("Workspace", "SL_CSV_SAV_PATH"), std::nullopt) << "the stored folder is gone";
    EXPECT_EQ(store.GetInt("Workspace", "ApplicationLook"), std::nullopt);
    EXPECT_EQ(store.GetInt("Workspace/ControlBars", "Visible"), std::nullopt);
    EXPECT_EQ(store.ReadLanguageValue(), "ZH-hans") << "the language key is only read";

    EXPECT_EQ(result.uiLanguage, kLangChineseSimplified);
    EXPECT_EQ(UiLanguage(), kLangChineseSimplified);
    EXPECT_EQ(result.commandLineFile, "/data/capture.sav");

    // The folder is built from HOME: "<home>/Documents/Scopeline/CSV", and it is created on disk.
    EXPECT_EQ(result.csvFolder, home.Path() + "/Documents/Scopeline/CSV");
    EXPECT_TRUE(result.csvFolderReady);
    EXPECT_TRUE(fs::is_directory(result.csvFolder));

    EXPECT_TRUE(result.stateLoaded);
    EXPECT_EQ(result.analysis.filterTypeIndex, 1);
    EXPECT_EQ(result.analysis.highPassFactors.low, 20.0f);
    EXPECT_EQ(result.analysis.lowPassFactors.high, 95.0f);

    EXPECT_EQ(result.systemLanguageId, kLangPortugueseBrazil);
    EXPECT_EQ(result.portugueseMode, 1);
    EXPECT_EQ(PortugueseMode(), 1);
    EXPECT_FALSE(result.numberFormatApplied) << "asked not to touch the locale";
}

// Empty store, no HOME and no state file. The locale still sets the system language, but the UI
// language falls back to English and the Portuguese mode stays 0.
TEST(StartupTest, DefaultsWithoutLanguageStateOrDocuments) {
    ProcessStateGuard guard;
    TempDir work;
    InMemorySettingsStore store;
    StartupEnvironment environment(store, FixedEnvironment({{"LC_ALL", "zh_CN.UTF-8"}}));
    environment.stateDirectory = work.Path();

    const StartupResult result = RunStartup(environment);

    EXPECT_EQ(result.uiLanguage, kLangEnglish);
    EXPECT_EQ(UiLanguage(), kLangEnglish);
    EXPECT_EQ(result.commandLineFile, "");
    EXPECT_EQ(result.csvFolder, "");
    EXPECT_FALSE(result.csvFolderReady);
    EXPECT_FALSE(result.stateLoaded);
    EXPECT_EQ(result.analysis, AnalysisSettings{});
    EXPECT_EQ(result.systemLanguageId, kLangChineseSimplified);
    EXPECT_EQ(result.portugueseMode, 0);
    // applyNumberFormat is left at its default here, so start-up does apply the number format.
    EXPECT_TRUE(result.numberFormatApplied) << "mode 0 keeps the C number format";
}

TEST(StartupTest, LocaleChoicesSetThePortugueseMode) {
    ProcessStateGuard guard;
    struct Case {
        const char* locale;
        uint16_t id;
        int mode;
    };
    // Only the two Portuguese locales give a non-zero mode, 1 for Brazil and 2 for Portugal; other
    // locales give 0.
    const Case cases[] = {
        {"pt_BR.UTF-8", 1046, 1},
        {"pt_PT.UTF-8", 2070, 2},
        {"zh_CN.UTF-8", 2052, 0},
        {"en_US.UTF-8", 1033, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // A new folder and store for each case, so no state file or setting carries over from one
        // locale to the next.
        TempDir work;
        InMemorySettingsStore store;
        // LC_MESSAGES alone is enough to choose the system language and the mode.
        StartupEnvironment environment(store, FixedEnvironment({{"LC_MESSAGES", c.locale}}));
        environment.stateDirectory = work.Path();
        environment.applyNumberFormat = false;
        const StartupResult result = RunStartup(environment);
        EXPECT_EQ(result.systemLanguageId, c.id);
        EXPECT_EQ(result.portugueseMode, c.mode);
        EXPECT_EQ(PortugueseMode(), c.mode);
    }
}

} // namespace
