/*
 * Tests OutputSet from the outside, each case working inside a scratch folder. A case builds a set
 * whose standard output is the StringSink `out_`, adds named outputs, gives them content and
 * commits. It then compares what the folder holds, through Files(), with a snapshot or an expected
 * map. Most cases close the set in an inner scope before that comparison, so the destructor has
 * removed any temporary file that was not put in place.
 */
#include "cli/output_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// Runs each case from inside a scratch folder, so that names are short.
class OutputSetTest : public ::testing::Test {
 protected:
  // The working folder is process-wide, so SetUp records it for TearDown to restore; every name in
  // the cases is relative to the scratch folder.
  void SetUp() override {
    before_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(before_); }

  // The names in the folder `in`, with what each holds.
  static std::map<std::string, std::string> Files(const fs::path& in = ".") {
    // Links show as "(link)" without being followed, and FIFOs, sockets and folders as "(other)",
    // so a FIFO is never opened here. Names starting with a dot are listed too, which is how a
    // leftover ".kestrune-" file breaks a comparison.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(in)) {
      files[entry.path().filename()] = entry.is_symlink() ? "(link)"
                                       : entry.is_regular_file()
                                           ? ReadBytes(entry.path())
                                           : "(other)";
    }
    return files;
  }
  // The text is captured by value so the lambda outlives the argument, and the sink's errno result
  // is returned as the content's own.
  static OutputSet::Content Text(std::string text) {
    return
        [text](ByteSink& sink) { return sink.Write(text.data(), text.size()); };
  }

  ScratchDir dir_;
  fs::path before_;
  StringSink out_;
};

TEST_F(OutputSetTest, RefusalsComeWhenAnOutputIsAdded) {
  fs::create_directory("dir");
  WriteBytes("plain", "x");
  // Mode 0444 has no write bit, so Classify returns kReadOnlyFile even for a privileged user, whom
  // faccessat alone would let write.
  WriteBytes("read-only", "x");
  ::chmod("read-only", 0444);
  // Two links that point at each other make stat fail with ELOOP.
  ASSERT_EQ(::symlink("loop-b", "loop-a"), 0);
  ASSERT_EQ(::symlink("loop-a", "loop-b"), 0);
  // Binding the socket leaves a socket file named "socket", which Classify refuses as
  // kNotWritableKind.
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket");
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);
  const std::string long_name(256, 'n');
  const std::pair<std::string, std::string> cases[] = {
      {"nodir/x", "No such file or directory"},
      {"plain/x", "Not a directory"},
      {"dir", "Is a directory"},
      {"dir/", "Is a directory"},
      {"missing/", "No such file or directory"},
      {"plain/", "Not a directory"},
      {"read-only", "the file is read-only"},
      {"loop-a", "Too many levels of symbolic links"},
      {"socket", "not a file that can be written"},
      {long_name, "File name too long"},
  };
  // The snapshot is taken after every name above exists, so each refused Add must leave the folder
  // exactly as it was, with no temporary file.
  const auto files = Files();
  for (const auto& [name, why] : cases) {
    OutputSet outputs(out_, std::nullopt);
    EXPECT_EQ(outputs.Add("--json", "", name), -1);
    EXPECT_EQ(outputs.error(), "cannot write " + name + ": " + why);
    EXPECT_EQ(Files(), files) << name;
  }
  ::close(sock);
}

// Even a 255-character name can be written, because its temporary file's name is 16 characters:
// the 10 of ".kestrune-" and 6 random ones.
TEST_F(OutputSetTest, EachFileGetsAShortTemporaryFileBesideIt) {
  fs::create_directory("sub");
  OutputSet outputs(out_, std::nullopt);
  ASSERT_EQ(outputs.Add("--csv", "", "sub/" + std::string(255, 'c')), 0)
      << outputs.error();
  // The output's own name is not made before Commit, so the temporary file is the folder's one
  // entry.
  auto files = Files("sub");
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files.begin()->first;
  EXPECT_EQ(name.size(), 16u);
  EXPECT_EQ(name.substr(0, 10), ".kestrune-");
}

// One output of each way of writing: a link followed to a file that is replaced, a file with two
// hard links rewritten in place, a new name, and standard output.
TEST_F(OutputSetTest, CommitPutsEveryOutputInPlace) {
  WriteBytes("old.json", "old");
  ::chmod("old.json", 0640);
  WriteBytes("linked.csv", "old rows");
  ASSERT_EQ(::link("linked.csv", "other-name.csv"), 0);
  ASSERT_EQ(::symlink("old.json", "via-link.json"), 0);
  {
    OutputSet outputs(out_, std::nullopt);
    const int json = outputs.Add("--json", "", "via-link.json");
    const int csv = outputs.Add("--csv", "", "linked.csv");
    const int html = outputs.Add("--html", "", "new.html");
    const int report = outputs.Add("--report", "report file ", "-");
    ASSERT_GE(json, 0);
    ASSERT_GE(csv, 0);
    ASSERT_GE(html, 0);
    ASSERT_TRUE(outputs.to_standard_output(report));
    outputs.SetContent(json, Text("{}"));
    outputs.SetContent(csv, Text("a,b"));
    outputs.SetContent(html, Text("<p>"));
    outputs.SetContent(report, Text("report"));
    ASSERT_TRUE(outputs.Commit()) << outputs.error();
  }
  EXPECT_EQ(Files(),
            (std::map<std::string, std::string>{{"new.html", "<p>"},
                                                {"old.json", "{}"},
                                                {"via-link.json", "(link)"},
                                                {"linked.csv", "a,b"},
                                                {"other-name.csv", "a,b"}}));
  EXPECT_EQ(out_.data(), "report");
  EXPECT_TRUE(fs::is_symlink("via-link.json"));
  EXPECT_TRUE(fs::equivalent("linked.csv", "other-name.csv"));
  // The replacement keeps the old file's 0640 rather than taking a mode from the umask.
  EXPECT_EQ(fs::status("old.json").permissions(), fs::perms::owner_read |
                                                      fs::perms::owner_write |
                                                      fs::perms::group_read);
}

TEST_F(OutputSetTest, ARefusedWriteLeavesEveryOldFileAsItWas) {
  WriteBytes("a.json", "old a");
  WriteBytes("b.csv", "old b");
  const auto files = Files();
  {
    OutputSet outputs(out_, std::nullopt);
    const int a = outputs.Add("--json", "", "a.json");
    const int b = outputs.Add("--csv", "", "b.csv");
    const int c = outputs.Add("--html", "", "c.html");
    outputs.SetContent(a, Text("new a"));
    // This content writes part of its bytes and then reports EIO. Commit stops in step 1, so
    // a.json, though its temporary file was already written, is never renamed, and c.html is never
    // made.
    outputs.SetContent(b, [](ByteSink& sink) {
      (void)sink.Write("half", 4);
      return EIO;
    });
    outputs.SetContent(c, Text("new c"));
    EXPECT_FALSE(outputs.Commit());
    EXPECT_EQ(outputs.error(), "cannot write b.csv: Input/output error");
  }
  EXPECT_EQ(Files(), files);
}

// Outputs are numbered in the order they are added (0, then 1). With no content, Commit succeeds,
// leaves kept.json untouched and makes no never.csv.
TEST_F(OutputSetTest, AnOutputWithoutContentIsDropped) {
  WriteBytes("kept.json", "old");
  const auto files = Files();
  {
    OutputSet outputs(out_, std::nullopt);
    ASSERT_EQ(outputs.Add("--json", "", "kept.json"), 0);
    ASSERT_EQ(outputs.Add("--csv", "", "never.csv"), 1);
    EXPECT_TRUE(outputs.Commit());
  }
  EXPECT_EQ(Files(), files);
}

TEST_F(OutputSetTest, StandardOutputsOwnFileIsWrittenThere) {
  WriteBytes("captured", "");
  struct stat st;
  ASSERT_EQ(::stat("captured", &st), 0);
  // Giving the file's identity as standard output's makes Add treat "captured" as standard output.
  // The content goes to `out_`, and the file stays empty.
  OutputSet outputs(out_, FileId{st.st_dev, st.st_ino});
  const int json = outputs.Add("--json", "", "captured");
  ASSERT_TRUE(outputs.to_standard_output(json));
  outputs.SetContent(json, Text("{}"));
  ASSERT_TRUE(outputs.Commit());
  EXPECT_EQ(out_.data(), "{}");
  EXPECT_EQ(ReadBytes("captured"), "");
}

// "there" exists and is compared by its FileId. The other names are new and are compared by their
// folder's resolved path plus the base name. With no standard output file, "-" compares by its
// normal_path "-", which no file name can equal.
TEST_F(OutputSetTest, SameFileUnderOtherNames) {
  fs::create_directories("real/sub");
  ASSERT_EQ(::symlink("real", "linked"), 0);
  WriteBytes("there", "x");
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"o", "./o", true},
      {"o", "real/../o", true},
      {"real/o", "linked/o", true},  // through a folder's link
      {"real/o", "real/sub/../o", true},
      {"there", "./there", true},
      {"o", "p", false},
      {"real/o", "o", false},
      {"-", "o", false},
  };
  for (const Case& c : cases) {
    OutputSet outputs(out_, std::nullopt);
    ASSERT_GE(outputs.Add("--csv", "", c.a), 0) << c.a;
    ASSERT_GE(outputs.Add("--json", "", c.b), 0) << c.b;
    EXPECT_EQ(outputs.CheckDistinct("p.dat", std::nullopt), !c.same)
        << c.a << " " << c.b;
    if (c.same) {
      // The error names both outputs in the order they were added, each with its option.
      EXPECT_EQ(outputs.error(),
                "--csv " + c.a + " and --json " + c.b + " name the same file");
    }
  }
  struct stat st;
  ASSERT_EQ(::stat("there", &st), 0);
  OutputSet outputs(out_, std::nullopt);
  ASSERT_GE(outputs.Add("--report", "", "./there"), 0);
  // The project file given by identity is matched through the other spelling "./there".
  EXPECT_FALSE(outputs.CheckDistinct("there", FileId{st.st_dev, st.st_ino}));
  EXPECT_EQ(outputs.error(), "--report ./there names the project file there");
}

// The mode of the one temporary file in `in`.
mode_t TemporaryMode(const fs::path& in) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(in)) {
    if (entry.path().filename().string().rfind(".kestrune-", 0) == 0) {
      found.push_back(entry.path());
    }
  }
  EXPECT_EQ(found.size(), 1u) << in;
  struct stat st {};
  if (found.size() == 1) {
    EXPECT_EQ(::stat(found[0].c_str(), &st), 0);
  }
  return st.st_mode & 07777;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Puts a regular file holding `bytes` in the place of `name`.
void ReplaceWithFile(const std::string& name, const std::string& bytes) {
  WriteBytes("replacement", bytes);
  ASSERT_EQ(::rename("replacement", name.c_str()), 0);
}

// A new name gets 0666 less the umask: 022 gives 0644, 027 gives 0640, 077 gives 0600. Old files
// are tested with umask 0, where a new name would get 0666, so a 0600 or 0200 result shows the old
// mode was kept. The linked cases also expect one temporary file beside the output.
TEST_F(OutputSetTest, ATemporaryFileHasTheFinalModeFromItsFirstByte) {
  struct Case {
    const char* what;
    int old_mode;  // -1: a new name
    bool linked;   // the old file has a second hard link
    mode_t umask;
    mode_t mode;  // of the temporary file and of the output
  } cases[] = {
      {"new, umask 022", -1, false, 022, 0644},
      {"new, umask 027", -1, false, 027, 0640},
      {"new, umask 077", -1, false, 077, 0600},
      // The umask lets more through than the old file did.
      {"old 0600", 0600, false, 0, 0600},
      {"old 0640", 0640, false, 0, 0640},
      {"old 0200", 0200, false, 0, 0200},
      {"old 0600, linked", 0600, true, 0, 0600},
      {"old 0200, linked", 0200, true, 0, 0200},
  };
  // umask is process-wide, so the caller's value is kept and restored after the loop.
  const mode_t umask_before = ::umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own folder, named by its description, so TemporaryMode finds only that
    // case's temporary file.
    const fs::path in = c.what;
    fs::create_directory(in);
    if (c.old_mode >= 0) {
      WriteBytes(in / "out", "old");
      ASSERT_EQ(::chmod((in / "out").c_str(), c.old_mode), 0);
    }
    if (c.linked) {
      ASSERT_EQ(::link((in / "out").c_str(), (in / "link").c_str()), 0);
    }
    ::umask(c.umask);
    OutputSet outputs(out_, std::nullopt);
    const int out = outputs.Add("--csv", "", (in / "out").string());
    ASSERT_GE(out, 0) << outputs.error();
    EXPECT_EQ(TemporaryMode(in), c.mode) << "before any byte";
    mode_t while_written = 0;
    // The mode is read between two writes to show that writing bytes leaves it unchanged.
    outputs.SetContent(out, [&](ByteSink& sink) {
      if (int err = sink.Write("a,", 2); err != 0) return err;
      while_written = TemporaryMode(in);
      return sink.Write("b\n", 2);
    });
    ASSERT_TRUE(outputs.Commit()) << outputs.error();
    EXPECT_EQ(while_written, c.mode) << "while written";
    EXPECT_EQ(ModeOf(in / "out"), c.mode) << "when in place";
    if (c.linked) {
      EXPECT_EQ(ModeOf(in / "link"), c.mode);
    }
    ::chmod((in / "out").c_str(), 0600);
    EXPECT_EQ(ReadBytes(in / "out"), "a,b\n");
  }
  ::umask(umask_before);
}

TEST_F(OutputSetTest, AnOutputThatMayNotReplaceRefusesWhatTookItsName) {
  const auto refuse = OutputSet::Existing::kRefuse;
  WriteBytes("there", "old");
  {
    OutputSet outputs(out_, std::nullopt);
    EXPECT_EQ(outputs.Add("-o", "", "there", refuse), -1);
    EXPECT_EQ(outputs.error(), "cannot write there: File exists");
  }
  // Something takes the name between the check and the commit; it stays,
  // and no temporary file is left.
  const struct {
    std::string what;
    std::function<void()> make;
    std::string seen;  // as Files() shows it
  } meanwhile[] = {
      {"a file", [] { WriteBytes("race", "theirs"); }, "theirs"},
      {"a link", [] { ASSERT_EQ(::symlink("elsewhere", "race"), 0); },
       "(link)"},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("race", 0644), 0); }, "(other)"},
  };
  for (const auto& m : meanwhile) {
    SCOPED_TRACE(m.what);
    {
      OutputSet outputs(out_, std::nullopt);
      const int output = outputs.Add("-o", "", "race", refuse);
      ASSERT_GE(output, 0) << outputs.error();
      m.make();
      outputs.SetContent(output, Text("mine"));
      EXPECT_FALSE(outputs.Commit());
      EXPECT_EQ(outputs.error(), "cannot write race: File exists");
    }
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"there", "old"},
                                                           {"race", m.seen}}));
    // The name is freed so that the next case adds it as a new name again.
    fs::remove("race");
  }
  // A name nothing takes is made.
  OutputSet outputs(out_, std::nullopt);
  const int output = outputs.Add("-o", "", "race", refuse);
  outputs.SetContent(output, Text("mine"));
  ASSERT_TRUE(outputs.Commit()) << outputs.error();
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"there", "old"},
                                                         {"race", "mine"}}));
}

// "alone" has no reader when it is added. Once its name is renamed over, the held FIFO has no name
// left, so Commit refuses it with kFifoGone and the regular file keeps its bytes.
TEST_F(OutputSetTest, AFifoIsWrittenThroughWhatWasOpenedWhenItWasAdded) {
  // No reader yet: the FIFO is only held, and refused once its name has
  // gone to a regular file, which stays as it is.
  ASSERT_EQ(::mkfifo("alone", 0644), 0);
  {
    OutputSet outputs(out_, std::nullopt);
    const int output = outputs.Add("--json", "", "alone");
    ASSERT_GE(output, 0) << outputs.error();
    ReplaceWithFile("alone", "a regular file's bytes");
    outputs.SetContent(output, Text("{}"));
    EXPECT_FALSE(outputs.Commit());
    EXPECT_EQ(outputs.error(),
              "cannot write alone: the FIFO was removed or replaced during "
              "the run");
  }
  EXPECT_EQ(ReadBytes("alone"), "a regular file's bytes");

  // A reader already there: it gets the output, not the new file.
  ASSERT_EQ(::mkfifo("read", 0644), 0);
  // Opening the read end without blocking gives the FIFO a reader, so Add can open it for writing
  // at once.
  const int reader = ::open("read", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    OutputSet outputs(out_, std::nullopt);
    const int output = outputs.Add("--json", "", "read");
    ASSERT_GE(output, 0) << outputs.error();
    ReplaceWithFile("read", "a regular file's bytes");
    outputs.SetContent(output, Text("{}"));
    EXPECT_TRUE(outputs.Commit()) << outputs.error();
  }
  char got[16];
  // Exactly the 2 bytes of "{}" arrive through the descriptor opened at Add, while the new regular
  // file named "read" stays untouched.
  EXPECT_EQ(::read(reader, got, sizeof got), 2);
  EXPECT_EQ(std::string(got, 2), "{}");
  ::close(reader);
  EXPECT_EQ(ReadBytes("read"), "a regular file's bytes");
}

// The file has two hard links and is rewritten in place through what Add opened. After "a.csv" is
// renamed over, the new content shows under "b.csv" and the file now named "a.csv" keeps its own
// bytes.
TEST_F(OutputSetTest, AFileWithLinksIsRewrittenWhereverItsNameGoes) {
  WriteBytes("a.csv", "old rows");
  ASSERT_EQ(::link("a.csv", "b.csv"), 0);
  {
    OutputSet outputs(out_, std::nullopt);
    const int output = outputs.Add("--csv", "", "a.csv");
    ASSERT_GE(output, 0) << outputs.error();
    ReplaceWithFile("a.csv", "another file");
    outputs.SetContent(output, Text("new"));
    ASSERT_TRUE(outputs.Commit()) << outputs.error();
  }
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{
                         {"a.csv", "another file"}, {"b.csv", "new"}}));
}

}  // namespace
}  // namespace kestrune
