#include "textio/channel.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestrune {

int FdSink::Write(const char* data, size_t n) {
  while (n > 0) {
    ssize_t written = ::write(fd_, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A regular file on a full device may take part of a block; the next
    // write then reports the refusal.
    data += written;
    n -= static_cast<size_t>(written);
  }
  return 0;
}

long FdSource::Read(char* buffer, size_t n) {
  for (;;) {
    ssize_t got = ::read(fd_, buffer, n);
    if (got >= 0) return got;
    if (errno != EINTR) return -errno;
  }
}

int StringSink::Write(const char* data, size_t n) {
  if (refuse_with != 0) return refuse_with;
  data_.append(data, n);
  return 0;
}

long StringSource::Read(char* buffer, size_t n) {
  n = std::min({n, chunk_, data_.size() - pos_});
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return static_cast<long>(n);
}

}  // namespace kestrune
