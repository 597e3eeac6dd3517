#pragma once

#include <iosfwd>
#include <memory>
#include <string>

// Standard output as the commands write their results to it: a stream straight onto descriptor 1 (buffered,
// and waiting on a non-blocking descriptor as the export's stream does) that keeps the reason of the first
// write the descriptor refused: a full disk, a device error, a closed pipe where SIGPIPE is ignored. After a
// failure the rest of the output is dropped; the command goes on, and Finish tells.
//
// A reader that stops early (a pipe to head) ends the tool by SIGPIPE, as it ends cat or grep: the signal's
// default action is left alone, so only a program that ignores SIGPIPE for the tool sees the failure here.
class StandardOutput {
public:
    explicit StandardOutput(int fd);
    ~StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    std::ostream& Stream();

    // Hands on what is still buffered. True when everything written reached the descriptor; otherwise false
    // with the system's reason.
    bool Finish(std::string& reason);

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
    std::unique_ptr<std::ostream> m_stream;
};

// Ends a command: when its standard output failed, says "standard output: REASON" on `err` and gives the
// status 1 (the results did not all arrive); otherwise the command's own status.
int FinishStandardOutput(StandardOutput& out, std::ostream& err, int status);
