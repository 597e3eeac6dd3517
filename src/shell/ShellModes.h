#pragma once

// The states the application shell's commands follow, beside the workspace's own modes.

// A file's type as its extension tells it: none (or one the shell does not classify), a waveform file
// (".sav", ".dat") or a replay file (".rec", ".uwr").
enum class FileType { None, Waveform, Replay };

// The replay as the commands see it.
enum class ReplayState { Playing, Stopped, Paused };

// The analysis command that ran last: the Analysis menu's check mark.
enum class AnalysisKind { Measure, Fft, Filter };
