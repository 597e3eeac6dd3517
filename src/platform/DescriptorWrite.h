#pragma once

#include <cstddef>

// Writes all `size` bytes to an open descriptor (standard output, a pipe, a file): a write cut short goes on
// where it stopped, an interrupted one is repeated, and a descriptor that is non-blocking (a terminal or a
// pipe that another program set so) is waited on until it takes more, rather than failing when it is full.
// 0 when everything was written, otherwise the errno of the failure.
int WriteToDescriptor(int fd, const void* data, size_t size);
