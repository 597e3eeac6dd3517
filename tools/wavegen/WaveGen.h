#pragma once

// The synthetic waveform-file writers. Each format has its own description record and writer; see the
// per-format headers in this folder.
