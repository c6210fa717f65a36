#include "project/project_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "project/project_fixture_testutil.h"
#include "textio/program_end.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

// The cause and message with which reading `path` ends; fails the test
// when it does not end.
ProgramEnd RefusalOf(const std::string& path) {
  try {
    ReadProjectSource(path);
  } catch (const ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << path << " was read";
  return ProgramEnd::Stop(0);
}

TEST(ProjectSourceTest, AFileIsReadWholeWithItsTitleAndIdentity) {
  const ScratchDir dir;
  // Line ends as a file may have them: the title has none of them.
  const std::string text = JoinLines(CleanProjectLines(), "\r\n");
  WriteBytes(dir / "p.dat", text);
  const ProjectSource source = ReadProjectSource((dir / "p.dat").string());
  EXPECT_EQ(source.bytes, text);
  EXPECT_EQ(source.title, "Test project");
  struct stat st;
  ASSERT_EQ(::stat((dir / "p.dat").c_str(), &st), 0);
  EXPECT_TRUE(source.from_file);
  EXPECT_EQ(source.device, st.st_dev);
  EXPECT_EQ(source.inode, st.st_ino);
  const ProjectValues values = ReadSourceValues(source);
  EXPECT_EQ(ProjectOf(values).nreal, 1000);
}

TEST(ProjectSourceTest, WhatCannotBeReadIsRefusedWithTheReason) {
  const ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  WriteBytes(dir / "big", std::string(kMaxProjectBytes + 1, '\n'));
  WriteBytes(dir / "limit", std::string(kMaxProjectBytes, '\n'));
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"missing", "No such file or directory"},
      {"fifo", "not a regular file"},  // refused without waiting for a writer
      {"", "Is a directory"},          // the folder itself
      {"big", "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramEnd end = RefusalOf((dir / c.name).string());
    EXPECT_EQ(end.cause(), Cause::kOpen);
    EXPECT_EQ(end.message(), c.why);
  }
  EXPECT_EQ(ReadProjectSource((dir / "limit").string()).bytes.size(),
            static_cast<size_t>(kMaxProjectBytes));
}

// A source that hands out its bytes, then fails.
class FailingSource : public ByteSource {
 public:
  long Read(char* buffer, size_t n) override {
    if (given_) return -EIO;
    given_ = true;
    buffer[0] = 'x';
    return n > 0 ? 1 : 0;
  }

 private:
  bool given_ = false;
};

TEST(ProjectSourceTest, StandardInputIsReadWholeUpToTheLimit) {
  const std::string text = JoinLines(CleanProjectLines());
  StringSource in(text, 7);  // a pipe hands out a little at a time
  const ProjectSource source = ReadProjectSource(in);
  EXPECT_EQ(source.path, "-");
  EXPECT_EQ(source.bytes, text);
  EXPECT_EQ(source.title, "Test project");
  EXPECT_FALSE(source.from_file);

  StringSource big(std::string(kMaxProjectBytes + 1, '\n'));
  FailingSource failing;
  for (ByteSource* refused :
       {static_cast<ByteSource*>(&big), static_cast<ByteSource*>(&failing)}) {
    try {
      ReadProjectSource(*refused);
      ADD_FAILURE() << "read";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.cause(), Cause::kOpen);
      EXPECT_EQ(end.message(),
                refused == &big ? "File too large" : "Input/output error");
    }
  }
}

// The values come with the run's own errors, naming the record.
TEST(ProjectSourceTest, ValuesAreReadAsARunReadsThem) {
  std::vector<std::string> lines = CleanProjectLines();
  lines[17] = "1.5 2x 3";
  StringSource in(JoinLines(lines));
  const ProjectSource source = ReadProjectSource(in);
  try {
    ReadSourceValues(source);
    ADD_FAILURE() << "read";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause(), Cause::kBadValue);
    EXPECT_EQ(end.locus().record, 18);
    EXPECT_EQ(end.message(), "Bad real number in item 2 of list input");
  }
}

}  // namespace
}  // namespace kestrune
