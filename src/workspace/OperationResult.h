#pragma once

#include "platform/FailureMessage.h"

#include <optional>

// What became of a workspace operation: its outcome, whose first enumerator is success, and the message the
// user is told for a failure that has one. The workspace hands that message to its messages (the
// application's box) as it returns; other callers (the command-line tool) read it here.
template <typename Outcome> struct OperationResult {
    Outcome outcome{};
    std::optional<FailureMessage> message;

    explicit operator bool() const { return outcome == Outcome{}; }
};

// A spectrum: shown; nothing done without a file or a frame on screen; or refused with string 11, because a
// channel's spectrum failed or no channel had samples to transform.
enum class SpectrumOutcome { Shown, NoFile, NoFrame, ChannelFailed, NothingToTransform };
using SpectrumResult = OperationResult<SpectrumOutcome>;

// A filter: shown beside its sources; nothing done without a file or a frame on screen (no message).
enum class FilterOutcome { Shown, NoFile, NoFrame };
using FilterResult = OperationResult<FilterOutcome>;
