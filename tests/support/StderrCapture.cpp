/*
 * Swaps descriptor 2 for an unnamed temporary file and keeps a duplicate of the old one to put
 * back. Text reads the file while writing goes on; Stop takes a last reading, restores the
 * descriptor and keeps the text for later calls. A `capture_fd` of -1 marks the stopped state, so
 * the destructor may call Stop again.
 */
#include "StderrCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace TestSupport
{

StderrCapture::StderrCapture()
{
    char path[] = "/tmp/lyr-stderr-XXXXXX";
    capture_fd = mkstemp(path);
    if (capture_fd < 0)
        throw std::runtime_error("mkstemp failed");
    // The file loses its name at once but lives until its last descriptor is closed, so nothing is
    // left in /tmp even if the process dies.
    unlink(path);
    // Output still buffered from before the capture must reach the old standard error, not the
    // file.
    std::cerr.flush();
    std::fflush(stderr);
    saved_fd = dup(STDERR_FILENO);
    dup2(capture_fd, STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    Stop();
}

std::string StderrCapture::Text() const
{
    if (capture_fd < 0)
        return final_text;
    std::cerr.flush();
    std::fflush(stderr);
    std::string text;
    char chunk[4096];
    off_t offset = 0;
    ssize_t n;
    // Descriptor 2 shares its file offset with `capture_fd`, so a plain read would move the place
    // where the next output lands; pread leaves it alone. 5000 captured bytes come as 4096, then
    // 904, then 0, which ends the loop.
    while ((n = pread(capture_fd, chunk, sizeof chunk, offset)) > 0)
    {
        text.append(chunk, static_cast<size_t>(n));
        offset += n;
    }
    return text;
}

std::string StderrCapture::Stop()
{
    if (capture_fd < 0)
        return final_text;
    // Read before the descriptors change: Text flushes the streams while descriptor 2 still leads
    // to the file, and needs `capture_fd` open.
    final_text = Text();
    dup2(saved_fd, STDERR_FILENO);
    close(saved_fd);
    close(capture_fd);
    saved_fd = capture_fd = -1;
    return final_text;
}

} // namespace TestSupport
