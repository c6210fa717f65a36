// Byte channels under the record layer: where console and file bytes come
// from and go to. The record layer only ever sees these two interfaces, so a
// test can run any statement against strings instead of the process's
// descriptors.
#ifndef KESTRUNE_TEXTIO_CHANNEL_H_
#define KESTRUNE_TEXTIO_CHANNEL_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrune {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `n` bytes. Returns 0, or the errno of the refusal (bytes
  // before the refusal may have been written).
  virtual int Write(const char* data, size_t n) = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `n` bytes into `buffer`. Returns the count read, 0 at the
  // end of the input, or a negative errno.
  virtual long Read(char* buffer, size_t n) = 0;
};

// A sink over an open descriptor; retries partial and interrupted writes.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  int Write(const char* data, size_t n) override;

 private:
  int fd_;
};

// A source over an open descriptor; retries interrupted reads.
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  long Read(char* buffer, size_t n) override;

 private:
  int fd_;
};

// A sink that collects bytes in memory; set `refuse_with` to an errno to
// make every later write fail with it.
class StringSink : public ByteSink {
 public:
  int Write(const char* data, size_t n) override;
  const std::string& data() const { return data_; }
  void clear() { data_.clear(); }
  int refuse_with = 0;

 private:
  std::string data_;
};

// A source that hands out a fixed string, then the end of the input; at
// most `chunk` bytes a read, as a pipe may.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string data, size_t chunk = SIZE_MAX)
      : data_(std::move(data)), chunk_(chunk) {}
  long Read(char* buffer, size_t n) override;

 private:
  std::string data_;
  size_t chunk_;
  size_t pos_ = 0;
};

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_CHANNEL_H_
