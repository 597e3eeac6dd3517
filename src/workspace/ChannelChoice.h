#pragma once

#include <cstdint>
#include <optional>

// Which channels a view shows: every channel of the frame, or the one with a given channel index alone.
class ChannelChoice {
public:
    static constexpr ChannelChoice All() { return ChannelChoice(std::nullopt); }
    static constexpr ChannelChoice One(int32_t index) { return ChannelChoice(index); }

    constexpr bool IsAll() const { return !m_index.has_value(); }
    // The channel index shown alone; none for every channel.
    constexpr std::optional<int32_t> Index() const { return m_index; }
    // Whether a channel with this index is among the channels shown.
    constexpr bool Includes(int32_t index) const { return !m_index || *m_index == index; }

    friend constexpr bool operator==(const ChannelChoice& a, const ChannelChoice& b) {
        return a.m_index == b.m_index;
    }
    friend constexpr bool operator!=(const ChannelChoice& a, const ChannelChoice& b) { return !(a == b); }

private:
    constexpr explicit ChannelChoice(std::optional<int32_t> index) : m_index(index) {}

    std::optional<int32_t> m_index;
};
