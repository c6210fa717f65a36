/*
 * Tests ServedFolder on a scratch folder that the fixture fills with one entry of each kind: a
 * regular file, a hidden file, links pointing inside and outside, a FIFO and a subfolder, beside a
 * file just outside it. Confined folders are checked to read, list and save regular files only. An
 * unconfined one is checked to follow the same names, which shows that these entries really reach
 * beyond what confinement allows. Temporaries counts names starting with ".kestrune-" to check
 * that saves leave none behind.
 */
#include "server/served_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "textio/scratch_dir_testutil.h"

namespace kestrune::server {
namespace {

namespace fs = std::filesystem;
using ReadStatus = ServedFolder::ReadResult::Status;
using SaveStatus = ServedFolder::SaveResult::Status;

// A served folder beside a file outside it, with one entry of each kind.
class ServedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(served());
    WriteBytes(served() / "a.dat", "inside\n");
    WriteBytes(scratch_ / "outside.dat", "outside\n");
    // An absolute target outside the served folder.
    fs::create_symlink(scratch_ / "outside.dat", served() / "out-link");
    // A relative target, resolving to a.dat inside the folder.
    fs::create_symlink("a.dat", served() / "in-link");
    // ASSERT ends SetUp at once if the FIFO cannot be made.
    ASSERT_EQ(::mkfifo((served() / "fifo").c_str(), 0600), 0);
    fs::create_directory(served() / "sub");
    WriteBytes(served() / ".hidden", "hidden\n");
  }
  fs::path served() const { return scratch_ / "served"; }
  // Reports the error text from Open when it fails.
  std::unique_ptr<ServedFolder> Open(bool confined) {
    std::string error;
    auto folder = ServedFolder::Open(served().string(), confined, &error);
    EXPECT_TRUE(folder) << error;
    return folder;
  }
  // The names in the folder that start with ".kestrune-".
  int Temporaries() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(served())) {
      // rfind with position 0 is a starts-with test.
      n += e.path().filename().string().rfind(".kestrune-", 0) == 0 ? 1 : 0;
    }
    return n;
  }

  ScratchDir scratch_;
};

TEST_F(ServedFolderTest, ReadsRegularFilesOnly) {
  auto folder = Open(true);
  ServedFolder::ReadResult read = folder->Read("a.dat", 100);
  EXPECT_EQ(read.status, ReadStatus::kRead);
  EXPECT_EQ(read.bytes, "inside\n");
  EXPECT_EQ(folder->Read("none.dat", 100).status, ReadStatus::kMissing);
  // Not a link, even one that stays inside; not a FIFO (which would
  // block), not a folder.
  for (const char* name : {"out-link", "in-link", "fifo", "sub"}) {
    EXPECT_EQ(folder->Read(name, 100).status, ReadStatus::kNotRegular) << name;
  }
  // "inside\n" is 7 bytes: a limit of 6 is too small, 7 reads it exactly.
  EXPECT_EQ(folder->Read("a.dat", 6).status, ReadStatus::kTooLarge);
  EXPECT_EQ(folder->Read("a.dat", 7).status, ReadStatus::kRead);
}

TEST_F(ServedFolderTest, UnconfinedFollowsWhatConfinementRefuses) {
  // What an unchecked server would do, which the tests of the refusals
  // rely on to show that they can fail.
  auto folder = Open(false);
  EXPECT_EQ(folder->Read("out-link", 100).bytes, "outside\n");
  // Nothing here checks names, so an unconfined folder goes up with "..".
  EXPECT_EQ(folder->Read("../outside.dat", 100).bytes, "outside\n");
  ServedFolder::ReadResult fifo = folder->Read("fifo", 100);
  // Opened without blocking, a FIFO with no writer gives no bytes at once.
  EXPECT_EQ(fifo.status, ReadStatus::kRead);  // empty, without blocking
  EXPECT_EQ(fifo.bytes, "");
}

TEST_F(ServedFolderTest, ListsRegularFilesByName) {
  WriteBytes(served() / "B.dat", "b");
  WriteBytes(served() / "c.csv", "c");
  bool more = true;
  std::vector<ServedFolder::Entry> files = Open(true)->List(&more);
  std::vector<std::string> names;
  for (const auto& e : files) names.push_back(e.name);
  // Byte order puts the capital before the lowercase names.
  EXPECT_EQ(names, (std::vector<std::string>{"B.dat", "a.dat", "c.csv"}));
  EXPECT_FALSE(more);
  // files[1] is a.dat, whose 7 bytes are "inside\n".
  EXPECT_EQ(files[1].size, 7u);
}

TEST_F(ServedFolderTest, SavesWholeAndReplacesOnlyWhenAsked) {
  auto folder = Open(true);
  EXPECT_EQ(folder->Save("new.dat", "new\n", false).status, SaveStatus::kSaved);
  EXPECT_EQ(ReadBytes(served() / "new.dat"), "new\n");
  EXPECT_EQ(folder->Save("a.dat", "changed\n", false).status,
            SaveStatus::kExists);
  // kExists left the file untouched.
  EXPECT_EQ(ReadBytes(served() / "a.dat"), "inside\n");
  EXPECT_EQ(folder->Save("a.dat", "changed\n", true).status,
            SaveStatus::kSaved);
  EXPECT_EQ(ReadBytes(served() / "a.dat"), "changed\n");
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(ServedFolderTest, NeverWritesThroughALinkOrIntoAnotherKind) {
  auto folder = Open(true);
  for (const char* name : {"out-link", "in-link", "fifo", "sub"}) {
    EXPECT_EQ(folder->Save(name, "x", true).status, SaveStatus::kNotRegular)
        << name;
  }
  EXPECT_EQ(ReadBytes(scratch_ / "outside.dat"), "outside\n");
  EXPECT_TRUE(fs::is_symlink(served() / "out-link"));
  // A second hard link: writing in place would change it under both names.
  fs::create_hard_link(served() / "a.dat", scratch_ / "twin.dat");
  EXPECT_EQ(folder->Save("a.dat", "x", true).status, SaveStatus::kLinked);
  // kLinked left the other name's content untouched.
  EXPECT_EQ(ReadBytes(scratch_ / "twin.dat"), "inside\n");
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(ServedFolderTest, AFailedWriteSaysWhyAndLeavesNothing) {
  // The superuser is not held back by folder permissions, so the write would succeed.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "the superuser writes into a read-only folder";
  }
  // Read and search only: names can be looked up, nothing can be created.
  fs::permissions(served(), fs::perms::owner_read | fs::perms::owner_exec);
  ServedFolder::SaveResult saved = Open(true)->Save("new.dat", "x", false);
  // Made writable again right after the call, before the checks, so the rest of the test and the
  // scratch folder's removal find it writable.
  fs::permissions(served(), fs::perms::owner_all);
  EXPECT_EQ(saved.status, SaveStatus::kFailed);
  // The error names the file that could not be written.
  EXPECT_NE(saved.error.find("new.dat"), std::string::npos) << saved.error;
  EXPECT_FALSE(fs::exists(served() / "new.dat"));
}

TEST(ServedFolder, RefusesWhatIsNotAFolder) {
  ScratchDir scratch;
  WriteBytes(scratch / "file", "x");
  std::string error;
  // A regular file is not a folder, and Open gives a cause.
  EXPECT_FALSE(ServedFolder::Open((scratch / "file").string(), true, &error));
  EXPECT_FALSE(error.empty());
  // A path that does not exist is refused as well.
  EXPECT_FALSE(ServedFolder::Open((scratch / "none").string(), true, &error));
}

}  // namespace
}  // namespace kestrune::server
