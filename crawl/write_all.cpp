/*
 * Repeats write() until the whole buffer is out. An EINTR is retried, and a zero-byte write counts
 * as ENOSPC.
 */
#include "crawl/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace stf {

int WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? errno : ENOSPC;
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

}  // namespace stf
