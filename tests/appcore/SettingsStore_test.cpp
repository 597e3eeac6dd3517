/*
 * Tests the in-memory settings store. Values are kept per section and key together with their
 * type. DeleteSection removes a section and the sections under it, and the language value lives
 * apart from every section.
 */
#include "appcore/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

// Reading a value with the getter of the other type gives nullopt rather than a converted value,
// and so does an unknown section.
TEST(SettingsStoreTest, ValuesKeepTheirType) {
    InMemorySettingsStore store;
    EXPECT_EQ(store.GetString("Workspace", "SL_CSV_SAV_PATH"), std::nullopt);
    store.SetString("Workspace", "SL_CSV_SAV_PATH", "/home/u/csv");
    store.SetInt("Workspace", "ApplicationLook", 216);
    EXPECT_EQ(store.GetString("Workspace", "SL_CSV_SAV_PATH"), "/home/u/csv");
    EXPECT_EQ(store.GetInt("Workspace", "ApplicationLook"), 216);
    EXPECT_EQ(store.GetInt("Workspace", "SL_CSV_SAV_PATH"), std::nullopt) << "a string is not an int";
    EXPECT_EQ(store.GetString("Workspace", "ApplicationLook"), std::nullopt) << "an int is not a string";
    EXPECT_EQ(store.GetString("Other", "SL_CSV_SAV_PATH"), std::nullopt);
}

// "Workspace/Toolbars" goes with "Workspace" but "WorkspaceOther" stays, so only the name followed
// by "/" counts as a subsection. Deleting a section that does not exist still returns true.
TEST(SettingsStoreTest, DeleteSectionTakesSubsectionsOnly) {
    InMemorySettingsStore store;
    store.SetString("Workspace", "SL_CSV_SAV_PATH", "/x");
    store.SetInt("Workspace/Toolbars", "Visible", 1);
    store.SetInt("WorkspaceOther", "Keep", 7);
    EXPECT_TRUE(store.DeleteSection("Workspace"));
    EXPECT_EQ(store.GetString("Workspace", "SL_CSV_SAV_PATH"), std::nullopt);
    EXPECT_EQ(store.GetInt("Workspace/Toolbars", "Visible"), std::nullopt);
    EXPECT_EQ(store.GetInt("WorkspaceOther", "Keep"), 7) << "a section that only starts with the name stays";
    EXPECT_TRUE(store.DeleteSection("Missing"));
}

// Deleting a section leaves the language value alone, and setting nullopt makes it read as missing
// again.
TEST(SettingsStoreTest, LanguageValueIsSeparateFromTheSections) {
    InMemorySettingsStore store;
    EXPECT_EQ(store.ReadLanguageValue(), std::nullopt);
    store.SetLanguageValue("zh-Hans");
    store.DeleteSection("Workspace");
    EXPECT_EQ(store.ReadLanguageValue(), "zh-Hans");
    store.SetLanguageValue(std::nullopt);
    EXPECT_EQ(store.ReadLanguageValue(), std::nullopt);
}

} // namespace
