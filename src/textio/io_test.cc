/*
 * Tests the record layer over in-memory console sources and sinks and over real files in a scratch
 * directory. Coverage includes file replacement and block buffering, open failures and read-only
 * files, names held twice or holding a NUL byte, console refusal, flushing at stop and close, the
 * end reports, pause, the record limit and terminal conversion. Most tests run a statement that
 * must end the program through Ending, which hands the thrown ProgramEnd to Finish and compares
 * the text Finish writes and its exit status.
 */
#include "textio/io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// An Io over strings, working in a fresh directory of its own.
class IoTest : public ::testing::Test {
 protected:
  // The console input is empty and the console is no terminal, so console bytes go out unchanged.
  IoTest() : in_(""), io_(in_, out_, err_, false) {}

  // Relative names such as "report.txt" land in the test's own scratch directory; TearDown
  // restores the old one.
  void SetUp() override {
    old_dir_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(old_dir_); }

  // Runs `statement`, which must end the program; returns what Finish
  // writes on standard error, and its status in `status`.
  template <typename F>
  std::string Ending(F statement, int* status) {
    try {
      statement();
    } catch (const ProgramEnd& end) {
      // Cleared first, so only Finish's report is returned and not what earlier statements wrote.
      err_.clear();
      *status = io_.Finish(end);
      return err_.data();
    }
    ADD_FAILURE() << "the statement did not end the program";
    return {};
  }

  StringSource in_;
  StringSink out_, err_;
  Io io_;
  ScratchDir dir_;
  fs::path old_dir_;
};

constexpr char kNoTrace[] =
    "No trace of the calling statements is available.\n";

TEST_F(IoTest, ExistingFileIsReplacedByTheRecordsWritten) {
  std::string ten;
  for (int i = 1; i <= 10; ++i) ten += "old line " + std::to_string(i) + "\n";
  WriteBytes("report.txt", ten);
  // A trailing-blank name, as if read from a fixed field; it is trimmed to "report.txt".
  io_.Open(2, "report.txt          ", OpenStatus::kUnknown, 111);
  // An empty item list writes an empty record, so the file starts with a bare CR LF.
  io_.WriteFree(2, 116, {});
  io_.WriteFree(2, 116, {"Results"});
  io_.WriteFree(2, 117, {"x", 3});
  io_.Close(2, 470);
  // The ten old lines are gone: the first write cut the file, and only the three new records
  // remain.
  EXPECT_EQ(ReadBytes("report.txt"), "\r\n Results\r\n x 3\r\n");
}

TEST_F(IoTest, MissingFileIsCreatedEmpty) {
  io_.Open(2, "new.txt", OpenStatus::kUnknown, 111);
  EXPECT_TRUE(fs::exists("new.txt"));
  // The file is created by Open itself, and Close with nothing pending leaves it empty.
  EXPECT_EQ(fs::file_size("new.txt"), 0u);
  io_.Close(2, 470);
  EXPECT_EQ(fs::file_size("new.txt"), 0u);
}

TEST_F(IoTest, FileOutputIsWrittenInBlocks) {
  io_.Open(2, "big.txt", OpenStatus::kUnknown, 111);
  // substr(1) leaves 97 bytes; the record's leading blank makes 98 and the line end 100.
  const std::string line(98, 'x');  // 100 bytes with the line end
  for (int i = 0; i < 200; ++i) io_.WriteFree(2, 1, {line.substr(1)});
  // After 164 records one block goes out and 16 bytes wait; the remaining 36 records never fill a
  // second block.
  EXPECT_EQ(fs::file_size("big.txt"), Io::kFileBlock);
  io_.Close(2, 470);
  // Close writes the remaining 3616 bytes: 16384 plus 3616 is 20000.
  EXPECT_EQ(fs::file_size("big.txt"), 20000u);
}

TEST_F(IoTest, FailedOpensReportTheSystemText) {
  // A directory fails as "Is a directory" under both statuses.
  fs::create_directory("adir");
  struct Case {
    const char* name;
    OpenStatus status;
    int line;
    const char* want;
  } cases[] = {
      {"nothere.dat", OpenStatus::kOld, 74,
       "At line 74 of file Kestrune file: \"nothere.dat\"\n"
       "%sRun-time error: No such file or directory\n"},
      {"adir", OpenStatus::kOld, 74,
       "At line 74 of file Kestrune file: \"adir\"\n"
       "%sRun-time error: Is a directory\n"},
      {"adir", OpenStatus::kUnknown, 111,
       "At line 111 of file Kestrune file: \"adir\"\n"
       "%sRun-time error: Is a directory\n"},
      {"no/such/dir.txt", OpenStatus::kUnknown, 111,
       "At line 111 of file Kestrune file: \"no/such/dir.txt\"\n"
       "%sRun-time error: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    std::string want = c.want;
    // The %s in each wanted text stands for the trace line.
    want.replace(want.find("%s"), 2, kNoTrace);
    EXPECT_EQ(Ending([&] { io_.Open(12, c.name, c.status, c.line); }, &status),
              want);
    // Every failed open ends the program with status 2, the status of a run-time error.
    EXPECT_EQ(status, 2);
  }
}

TEST_F(IoTest, ReadOnlyReportFileRefusesTheFirstWrite) {
  WriteBytes("ro.txt", "keep me\n");
  fs::permissions("ro.txt", fs::perms::owner_read | fs::perms::group_read |
                                fs::perms::others_read);
  // The open itself succeeds for reading; only the write is refused.
  io_.Open(2, "ro.txt", OpenStatus::kUnknown, 111);
  int status = 0;
  EXPECT_EQ(Ending([&] { io_.WriteFree(2, 116, {}); }, &status),
            std::string("At line 116 of file Kestrune (Unit 2 \"ro.txt\")\n") +
                kNoTrace +
                "Run-time error: Cannot write to file opened for READ\n");
  EXPECT_EQ(status, 2);
  // The refusal came before any cut, so the old bytes survive.
  EXPECT_EQ(ReadBytes("ro.txt"), "keep me\n");
}

TEST_F(IoTest, ReadableProjectFileIsReadWithoutWriteAccess) {
  WriteBytes("p.dat", "title\n 55 x\n");
  // Owner read only: an old-status open needs no write access.
  fs::permissions("p.dat", fs::perms::owner_read);
  io_.Open(12, "p.dat", OpenStatus::kOld, 74);
  float v = 0;
  io_.SkipRecord(12, 75);
  io_.Read(12, 76, {ReadItem::Real(v)});
  EXPECT_EQ(v, 55.0f);
  int status = 0;
  // After two records the next read meets the end of the file, which ends the program when there
  // is no error branch.
  EXPECT_EQ(Ending([&] { io_.Read(12, 79, {ReadItem::Real(v)}); }, &status),
            std::string("At line 79 of file Kestrune (Unit 12 \"p.dat\")\n") +
                kNoTrace + "Run-time error: End of file\n");
  EXPECT_EQ(status, 2);
}

TEST_F(IoTest, SameFileOnTwoUnits) {
  WriteBytes("p.dat", "x\n");
  io_.Open(12, "p.dat", OpenStatus::kOld, 74);
  int status = 0;
  // Unit 2 asking for the name held by unit 12 is refused, whatever the status.
  EXPECT_EQ(
      Ending([&] { io_.Open(2, "p.dat", OpenStatus::kUnknown, 111); }, &status),
      std::string("At line 111 of file Kestrune file: \"p.dat\"\n") + kNoTrace +
          "Run-time error: File already opened in another unit\n");
}

TEST_F(IoTest, Exists) {
  WriteBytes("p.dat", "x\n");
  fs::create_directory("adir");
  EXPECT_TRUE(io_.Exists("p.dat               "));
  EXPECT_TRUE(io_.Exists("adir"));
  // A name that differs only in case is expected not to exist.
  EXPECT_FALSE(io_.Exists("P.dat"));
  EXPECT_FALSE(io_.Exists("                    "));
  // 260 characters, one more than the limit, count as not existing.
  EXPECT_FALSE(io_.Exists(std::string(260, 'a')));
}

// The platform would take such a name up to its NUL byte and find or
// replace another file; here it names none, and its bytes show as typed.
TEST_F(IoTest, NameHoldingANulByteNamesNoFile) {
  WriteBytes("p.dat", "keep me\n");
  // Seven bytes with a NUL in the middle, padded to a 20-byte field; trimming leaves the seven.
  std::string name("p.dat\0x", 7);
  name.resize(20, ' ');
  EXPECT_FALSE(io_.Exists(name));
  for (OpenStatus status : {OpenStatus::kOld, OpenStatus::kUnknown}) {
    int ended = 0;
    EXPECT_EQ(Ending([&] { io_.Open(2, name, status, 111); }, &ended),
              "At line 111 of file Kestrune file: \"" + name.substr(0, 7) +
                  "\"\n" + kNoTrace + "Run-time error: Invalid argument\n");
    EXPECT_EQ(ended, 2);
  }
  EXPECT_EQ(ReadBytes("p.dat"), "keep me\n");
  // No file was made: p.dat is still the only entry in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);
}

TEST_F(IoTest, ConsoleRefusalEndsTheProgram) {
  // With refuse_with set to ENOSPC, console writes are expected to fail with that errno's text.
  out_.refuse_with = ENOSPC;
  int status = 0;
  EXPECT_EQ(Ending([&] { io_.WriteFree(6, 63, {"Enter"}); }, &status),
            std::string("At line 63 of file Kestrune (Unit 6)\n") + kNoTrace +
                "Run-time error: No space left on device\n");
  EXPECT_EQ(status, 2);
  // A banner record has no statement line: no locus line.
  EXPECT_EQ(
      Ending([&] { io_.WriteFree(6, 0, {"x"}); }, &status),
      std::string(kNoTrace) + "Run-time error: No space left on device\n");
}

TEST_F(IoTest, StopWritesPendingOutput) {
  io_.Open(2, "r.txt", OpenStatus::kUnknown, 111);
  // One short record stays pending, well below a block.
  io_.WriteFree(2, 116, {"kept"});
  int status = -1;
  // Stop writes the pending record, reports nothing and returns 0.
  EXPECT_EQ(Ending([] { throw ProgramEnd::Stop(597); }, &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes("r.txt"), " kept\r\n");
}

TEST_F(IoTest, RefusedFileOutputAtCloseAndAtStop) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Opening "/dev/full" with an unknown status works, since it is no regular file, and it is never
  // cut; its writes are refused for lack of space.
  io_.Open(2, "/dev/full", OpenStatus::kUnknown, 111);
  io_.WriteFree(2, 116, {"x"});
  int status = 0;
  EXPECT_EQ(
      Ending([] { throw ProgramEnd::Stop(597); }, &status),
      std::string("At line 597 of file Kestrune (Unit 2 \"/dev/full\")\n") +
          kNoTrace + "Run-time error: No space left on device\n");
  EXPECT_EQ(status, 2);

  // Stop's CloseAll has disconnected unit 2, so it can be opened again.
  io_.Open(2, "/dev/full", OpenStatus::kUnknown, 111);
  io_.WriteFree(2, 116, {"x"});
  // This time Close reports the refusal at its own line, 470.
  EXPECT_EQ(
      Ending([&] { io_.Close(2, 470); }, &status),
      std::string("At line 470 of file Kestrune (Unit 2 \"/dev/full\")\n") +
          kNoTrace + "Run-time error: No space left on device\n");
}

TEST_F(IoTest, OtherReports) {
  int status = 0;
  EXPECT_EQ(Ending([] { throw ProgramEnd::EndOfInput(64); }, &status),
            std::string("At line 64 of file Kestrune\n") + kNoTrace +
                "Internal Error: the end of the console input could not be "
                "handled\n");
  // End of input ends with status 3, and no units are closed.
  EXPECT_EQ(status, 3);
  EXPECT_EQ(Ending(
                [] {
                  // An operating system error writes the system's text and its own message on
                  // separate lines.
                  throw ProgramEnd::OsError(108, "Cannot allocate memory",
                                            "Memory allocation failed");
                },
                &status),
            std::string("At line 108 of file Kestrune\n") + kNoTrace +
                "Operating system error: Cannot allocate memory\n"
                "Memory allocation failed\n");
  // An operating system error returns status 1.
  EXPECT_EQ(status, 1);
}

TEST(IoPauseTest, PauseWaitsForOneLine) {
  StringSource in("go on\n7\n");
  StringSink out, err;
  Io io(in, out, err, false);
  // The pause consumes exactly the first console line, so the next read gets 7, and nothing goes
  // to the console output.
  io.Pause("too many bisections");
  EXPECT_EQ(err.data(),
            "PAUSE too many bisections statement executed.  Hit Return to "
            "continue\n");
  int32_t v = 0;
  io.Read(5, 1, {ReadItem::Integer(v)});
  EXPECT_EQ(v, 7);
  EXPECT_EQ(out.data(), "");
}

// With no input, the pause's report has no locus line, only the trace and "End of file".
TEST(IoPauseTest, PauseWithEndedInputHasNoLocus) {
  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  try {
    io.Pause("too many bisections");
    FAIL() << "the pause returned";
  } catch (const ProgramEnd& end) {
    err.clear();
    EXPECT_EQ(io.Finish(end), 2);
    EXPECT_EQ(err.data(),
              std::string(kNoTrace) + "Run-time error: End of file\n");
  }
}

// A record longer than the record limit ends the program at the statement
// that meets it, on the console and on a file, with an error branch or
// without, and in a pause (which has no locus line).
TEST(IoRecordLimitTest, OverLongRecordEndsEveryRead) {
  const ScratchDir dir;
  const std::string project = (dir / "p.dat").string();
  WriteBytes(project, "title\n55 7.5 48 0.1 0.3 (values)\n");
  int32_t seed = 0;
  float capacity = 0;
  // A 20-blank text field for the name read.
  std::string fname(20, ' ');
  struct Case {
    const char* what;
    std::function<void(Io&)> statement;
    std::string locus;
  } cases[] = {
      {"seed read with an error branch",
       [&](Io& io) {
         // The first record, 5 bytes, fits and the error branch sees kOk; the second, 11 bytes,
         // ends the program even with the branch.
         EXPECT_EQ(io.ReadOrFail(5, 64, {ReadItem::Integer(seed)}),
                   ReadResult::Outcome::kOk);
         io.ReadOrFail(5, 64, {ReadItem::Integer(seed)});
       },
       "At line 64 of file Kestrune (Unit 5)\n"},
      {"name read",
       [&](Io& io) {
         io.SkipRecord(5, 1);
         // After the first record is skipped, this read meets the 11-byte one.
         io.Read(5, 69, {ReadItem::Text(fname)});
       },
       "At line 69 of file Kestrune (Unit 5)\n"},
      {"completion prompt",
       [&](Io& io) {
         io.SkipRecord(5, 1);
         io.SkipRecord(5, 472);
       },
       "At line 472 of file Kestrune (Unit 5)\n"},
      {"pause",
       [&](Io& io) {
         io.Pause("too many bisections");
         // The second pause meets the 11-byte record and, having no locus, writes no locus line.
         io.Pause("too many bisections");
       },
       ""},
      {"project file",
       [&](Io& io) {
         // The file is opened after set_record_limit, so its reader takes the limit of 10 as well.
         io.Open(12, project, OpenStatus::kOld, 74);
         io.SkipRecord(12, 75);
         io.Read(12, 76, {ReadItem::Real(capacity)});
       },
       "At line 76 of file Kestrune (Unit 12 \"" + project + "\")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A limit of 10: the console's records hold 5 and 11 bytes, the project
    // file's 5 and 26.
    StringSource in("12345\n12345678901\n7\n");
    StringSink out, err;
    Io io(in, out, err, false);
    // Set before any statement, so both the console reader and every unit opened later use it.
    io.set_record_limit(10);
    try {
      c.statement(io);
      ADD_FAILURE() << "the statement did not end the program";
    } catch (const ProgramEnd& end) {
      err.clear();
      EXPECT_EQ(io.Finish(end), 2);
      EXPECT_EQ(err.data(),
                c.locus + kNoTrace +
                    "Run-time error: Reading more data than the record size "
                    "(RECL)\n");
    }
  }
}

TEST(IoConsoleTest, TerminalShowsCodePage437AsUtf8) {
  StringSource in("");
  StringSink out, err;
  Io terminal(in, out, err, true);
  // On a terminal, the control bytes go out first, followed by the record converted to UTF-8 with
  // its line end.
  terminal.TitleAndClear("kestrune");
  terminal.WriteFree(6, 0, {"\xDA\xC4\xBF", "\xE6\xF1\xE5"});
  EXPECT_EQ(out.data(),
            "\x1b]0;kestrune\x07\x1b[H\x1b[2J"
            " \u250C\u2500\u2510\u00B5\u00B1\u03C3\r\n");

  StringSink piped;
  Io pipe(in, piped, err, false);
  // Without a terminal, the control writes nothing and the record's bytes pass unchanged.
  pipe.TitleAndClear("kestrune");
  pipe.WriteFree(6, 0, {"\xDA\xF1"});
  EXPECT_EQ(piped.data(), " \xDA\xF1\r\n");
}

}  // namespace
}  // namespace kestrune
