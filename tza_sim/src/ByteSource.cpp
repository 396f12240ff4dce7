/*
 * Bounds-checked reads at a given offset, over a memory block or an open file. Both sources
 * compare the request with the size fixed at creation, and a file source owns its descriptor until
 * destroyed.
 */
#include "ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tzasim {

bool MemorySource::read(uint64_t offset, void* dst, size_t size) const {
  // Subtracting after the offset check cannot wrap, while offset + size could: with size_ 10 and
  // offset 8, a size of 3 exceeds the 2 bytes left and fails.
  if (offset > size_ || size > size_ - offset) return false;
  if (size) std::memcpy(dst, data_ + offset, size);
  return true;
}

TZA_Status FileSource::open(const std::string& path, std::unique_ptr<ByteSource>& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES || errno == EPERM ? TZA_StatusAccessDenied : TZA_StatusNotAvailable;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return TZA_StatusNotAvailable;
  }
  try {
    // Until the new object exists nobody owns fd, so a failed allocation has to close it here.
    out.reset(new FileSource(fd, static_cast<uint64_t>(st.st_size)));
  } catch (...) {
    ::close(fd);
    throw;
  }
  return TZA_StatusOk;
}

FileSource::~FileSource() { ::close(fd_); }

bool FileSource::read(uint64_t offset, void* dst, size_t size) const {
  if (offset > size_ || size > size_ - offset) return false;
  auto* p = static_cast<uint8_t*>(dst);
  while (size > 0) {
    // pread leaves the shared file position alone and may return fewer bytes than asked, hence the
    // loop.
    ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // error, or the file shrank under us
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace tzasim
