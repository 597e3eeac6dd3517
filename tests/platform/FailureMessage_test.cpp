/*
 * Checks that a failure message's text is its string in the current UI language followed by one
 * line per detail. It also checks that ShowFailure passes that text to the user-message sink as
 * exactly one box captioned "Scopeline", and that messages compare by string, details and flags
 * together. Cases switch the UI language, so the fixture puts English back after each test.
 */
#include "platform/FailureMessage.h"

#include "platform/Language.h"
#include "platform/UserMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FailureMessageTest : public ::testing::Test {
protected:
    // Resets the language so that a case ending in Chinese cannot change the expected text of
    // later tests.
    void TearDown() override { SetUiLanguage(kLangEnglish); }
};

TEST_F(FailureMessageTest, TheTextIsTheStringThenEachDetailOnALineOfItsOwn) {
    const struct {
        const char* what;
        uint16_t language;
        FailureMessage failure;
        const char* text;
    } cases[] = {
        {"a string alone",
         kLangEnglish,
         {StringId::DataErrorFftDisabled, {}, kMbOk},
         "Data error,  FFT disabled!"},
        {"in Chinese",
         kLangChineseSimplified,
         {StringId::DataErrorFftDisabled, {}, kMbOk},
         "数据错误，无法进行FFT！"},
        {"with the reason",
         kLangEnglish,
         {StringId::IncorrectFile, {"unsupported format version"}, kMbOk},
         "Incorrect file!\nunsupported format version"},
        {"two details",
         kLangEnglish,
         {StringId::IncorrectFile, {"first", "second"}, kMbOk},
         "Incorrect file!\nfirst\nsecond"},
        {"an empty detail still takes its line",
         kLangEnglish,
         {StringId::IncorrectFile, {""}, kMbOk},
         "Incorrect file!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The language is set before Text() runs, so the Chinese case shows that the string is
        // looked up when Text() is called.
        SetUiLanguage(c.language);
        EXPECT_EQ(c.failure.Text(), c.text);
    }
}

TEST_F(FailureMessageTest, ShowFailureShowsTheTextWithItsFlagsUnderTheApplicationTitle) {
    SetUiLanguage(kLangEnglish);
    RecordingUserMessages messages;
    const FailureMessage failure{
        StringId::IncorrectFile, {"unsupported format version"}, kMbOk | kMbIconExclamation};
    ShowFailure(messages, failure);
    ASSERT_EQ(messages.Boxes().size(), 1u);
    const MessageBoxRequest& box = messages.Boxes()[0];
    EXPECT_EQ(box.text, failure.Text());
    EXPECT_EQ(box.caption, "Scopeline");
    // ShowFailure keeps the caller's flags and adds kMbSystemModal; the box also records the
    // language that was current when it was shown.
    EXPECT_EQ(box.flags, kMbOk | kMbIconExclamation | kMbSystemModal);
    EXPECT_EQ(box.language, kLangEnglish);
}

TEST_F(FailureMessageTest, MessagesAreEqualWhenTextDetailsAndFlagsAre) {
    const FailureMessage base{StringId::IncorrectFile, {"reason"}, kMbIconExclamation};
    EXPECT_EQ(base, (FailureMessage{StringId::IncorrectFile, {"reason"}, kMbIconExclamation}));
    EXPECT_NE(base, (FailureMessage{StringId::WaveformDataError, {"reason"}, kMbIconExclamation}));
    // Dropping the only detail is enough to make two messages unequal.
    EXPECT_NE(base, (FailureMessage{StringId::IncorrectFile, {}, kMbIconExclamation}));
    EXPECT_NE(base, (FailureMessage{StringId::IncorrectFile, {"reason"}, kMbOk}));
}

} // namespace
