// The files a scripted run writes, put in place together or not at all.
//
// Every output is checked when it is added, before the run (see
// output_target.h for what is refused). Outputs that name the project file,
// or the same file as another output, are refused before the run.
//
// A file written through a temporary file gets that file at once, beside
// it, with a short name (".kestrune-" and six random characters) so that
// any name its folder takes works, and with the mode the output will have,
// before any byte is in it: an existing file's mode (and owner, where that
// may be given), or for a new name 0666 less the umask (or the folder's
// default access list), what the system gives any new file. The temporary
// file is thus never readable by anyone who could not read the finished
// output, and never wider than the old file. A new name is not made
// narrower (0600, say) while it is written: the finished file shows its
// bytes to whomever the umask lets read it, and a part of them tells no
// more; a mode changed at the commit would be one more step that can fail
// after the content is written. The set-id bits, which a write clears,
// come last.
//
// A file written as it stands (one with several hard links, a device, a
// FIFO) is opened when it is added and written through that descriptor,
// whatever its name comes to hold; a FIFO without a reader yet is only held
// then, and opened for writing through that hold at the commit (it is
// refused if it has lost its last name by then, since no reader could
// reach it).
//
// Commit writes the outputs in this order, and stops at the first refusal:
//   1. the content of every temporary file, synced to its device;
//   2. standard output, devices and FIFOs, written as they stand;
//   3. every regular file with several hard links locked (an exclusive
//      advisory lock, taken in the order of the files' identities so that
//      two runs never wait for each other), waiting for another writer's
//      lock; from here on the signals that end a run are held back, and
//      take effect only once every output is in place;
//   4. those files rewritten in place under their locks (space for the new
//      content is reserved first, then the content, then the end cut),
//      each synced and unlocked;
//   5. every temporary file renamed over its name; a rename that fails
//      undoes the ones before it (a file replaced where the system cannot
//      swap two names stays new). An output that may not replace a file
//      (Existing::kRefuse) is only ever given a name that nothing holds:
//      a file made there meanwhile refuses it.
// A refusal before step 4 leaves every regular file as it was, and one
// before step 5 every regular file with one link. Two runs that write one
// file with several hard links leave one run's whole content in it, and a
// signal leaves it with its old content or its new one; only a write that
// the system refuses part way through (a failing disk, a full one where no
// space could be reserved) leaves it damaged. Whatever way the run ends, no
// temporary file is left behind (but for a SIGKILL, which no program can
// see).
#ifndef KESTRUNE_CLI_OUTPUT_SET_H_
#define KESTRUNE_CLI_OUTPUT_SET_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/output_target.h"
#include "textio/channel.h"

namespace kestrune {

class OutputSet {
 public:
  // Writes an output's whole content to a sink; returns 0 or the errno of
  // the refused write.
  using Content = std::function<int(ByteSink&)>;

  // "-" goes to `standard_output`; `standard_output_file` is the file that
  // standard output is (written there too when named), if known.
  OutputSet(ByteSink& standard_output,
            std::optional<FileId> standard_output_file);
  // Removes every temporary file not put in place.
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Whether an output may take the place of a file that its name holds.
  enum class Existing {
    kReplace,  // replaced, or written as it stands (see above)
    kRefuse,   // refused when added, and at the commit if made meanwhile
  };

  // Adds the output that `option` names `name` ("-": standard output),
  // checks it and makes its temporary file, or opens the file it is written
  // into as it stands. `what` words the file in a refusal ("" or "report
  // file "). Returns the output's number, or -1 with error() set; an
  // existing file that `existing` refuses is refused as EEXIST ("File
  // exists").
  int Add(const std::string& option, const std::string& what,
          const std::string& name, Existing existing = Existing::kReplace);

  // Refuses (false, error() set) an output that is the project file
  // `project`, or the same file as another output.
  bool CheckDistinct(const std::string& project_name,
                     const std::optional<FileId>& project);

  bool to_standard_output(int output) const;

  // What Commit writes to `output`.
  void SetContent(int output, Content content);

  // Writes every output that has content and puts them in place; the
  // others are dropped, their names left as they were. Returns false with
  // error() set (see the header's comment for what is then left).
  bool Commit();

  const std::string& error() const { return error_; }

 private:
  struct Entry;

  bool Fail(const Entry& entry, int refusal);
  int MakeTemporary(Entry& entry);
  int OpenAsItStands(Entry& entry);
  int WriteTemporary(Entry& entry);
  int WriteDirect(Entry& entry);
  int WriteInPlace(Entry& entry);
  // Step 5 of Commit.
  bool PutInPlace();

  ByteSink& standard_output_;
  std::optional<FileId> standard_output_file_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::string error_;
};

}  // namespace kestrune

#endif  // KESTRUNE_CLI_OUTPUT_SET_H_
