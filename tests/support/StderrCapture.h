#ifndef TEST_SUPPORT_STDERR_CAPTURE_H
#define TEST_SUPPORT_STDERR_CAPTURE_H

// Redirects file descriptor 2 into a temporary file for the capture's lifetime, so that
// whatever writes to standard error (iostreams or stdio) can be inspected.

#include <string>

namespace TestSupport
{

class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far; the capture goes on.
    std::string Text() const;
    // Restores standard error and returns what was captured.
    std::string Stop();

private:
    int saved_fd = -1;
    int capture_fd = -1;
    std::string final_text;
};

} // namespace TestSupport

#endif
