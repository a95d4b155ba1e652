#pragma once
// Writing a whole buffer to a file descriptor, the way the CSV file and the
// run journal need it: every byte or a reason.
#include <string>

namespace stf {

// Writes all of `bytes` to `fd`, going on after interruptions and short
// writes. Returns 0, or the errno of the failure (ENOSPC when the file
// takes no more bytes without saying why).
int WriteAll(int fd, const std::string& bytes);

}  // namespace stf
