// Files for tests: a scratch folder that goes away with everything in it,
// and whole-file reads and writes of raw bytes.
#ifndef KESTRUNE_TEXTIO_SCRATCH_DIR_TESTUTIL_H_
#define KESTRUNE_TEXTIO_SCRATCH_DIR_TESTUTIL_H_

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrune {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the file at `path` hold exactly `bytes`.
inline void WriteBytes(const std::filesystem::path& path,
                       std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under /tmp, removed with its contents (whatever their
// permissions) when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/kestrune_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const {
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_SCRATCH_DIR_TESTUTIL_H_
