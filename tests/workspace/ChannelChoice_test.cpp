/*
 * Checks ChannelChoice, a value that means either every channel or one index. The tests cover
 * which indices it includes, what IsAll and Index report, that All() can be built at compile time,
 * and when two choices compare equal.
 */
#include "workspace/ChannelChoice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(ChannelChoiceTest, AllIncludesEveryChannelAndOneOnlyItsOwn) {
    // All() includes any index, even -1, while One(n) includes n alone, so One(0) does not include
    // -1 either.
    const struct {
        const char* what;
        ChannelChoice choice;
        int32_t channel;
        bool included;
    } cases[] = {
        {"all, the first channel", ChannelChoice::All(), 0, true},
        {"all, a high channel index", ChannelChoice::All(), 7, true},
        {"all, the index that once meant all", ChannelChoice::All(), -1, true},
        {"channel 2, itself", ChannelChoice::One(2), 2, true},
        {"channel 2, its neighbour", ChannelChoice::One(2), 3, false},
        {"channel 0, not all", ChannelChoice::One(0), 1, false},
        {"channel 0, not the index that once meant all", ChannelChoice::One(0), -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.choice.Includes(c.channel), c.included);
    }
}

TEST(ChannelChoiceTest, OneChannelIsNeverAllAndKeepsItsIndex) {
    EXPECT_TRUE(ChannelChoice::All().IsAll());
    // All() has no index, while One(0) has index 0, so index 0 never stands for every channel.
    EXPECT_EQ(ChannelChoice::All().Index(), std::nullopt);
    EXPECT_FALSE(ChannelChoice::One(0).IsAll());
    EXPECT_EQ(ChannelChoice::One(0).Index(), std::optional<int32_t>(0));
    EXPECT_EQ(ChannelChoice::One(5).Index(), std::optional<int32_t>(5));
    // The default choice of a view and a workspace shows every channel.
    constexpr ChannelChoice initial = ChannelChoice::All();
    // The static_assert fails the build, not the run, if All() or IsAll() stops being usable in a
    // constant expression.
    static_assert(initial.IsAll(), "All() is a constant expression");
}

TEST(ChannelChoiceTest, ChoicesAreEqualWhenTheyShowTheSameChannels) {
    EXPECT_EQ(ChannelChoice::All(), ChannelChoice::All());
    EXPECT_EQ(ChannelChoice::One(3), ChannelChoice::One(3));
    EXPECT_NE(ChannelChoice::One(3), ChannelChoice::One(4));
    // All() and One(0) differ both ways round, so equality does not treat index 0 as all.
    EXPECT_NE(ChannelChoice::All(), ChannelChoice::One(0));
    EXPECT_NE(ChannelChoice::One(0), ChannelChoice::All());
}

} // namespace
