// The bundled example project for the tests and benchmarks of the engine and
// of what reads its results: the project record, and its well field sized
// without writing the well records anywhere.
#ifndef KESTRUNE_RUN_EXAMPLE_RUN_TESTUTIL_H_
#define KESTRUNE_RUN_EXAMPLE_RUN_TESTUTIL_H_

#include <string>

#include "model/field_sizing.h"
#include "project/project.h"
#include "project/project_file.h"
#include "sampling/deviates.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/record_output.h"

namespace kestrune {

// examples/Project01.dat, as read.
inline Project ExampleProject() {
  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  return ReadProjectFile(io,
                         std::string(KESTRUNE_EXAMPLES_DIR) + "/Project01.dat");
}

// The well field drawn from `stream`, its records written nowhere.
inline WellField SizeFieldQuietly(const Project& project,
                                  NormalSource& stream) {
  class Nowhere : public RecordOutput {
   public:
    void WriteFree(int, int, std::initializer_list<WriteItem>) override {}
    void WriteFormatted(int, int, std::string_view,
                        std::initializer_list<FormatValue>) override {}
  } nowhere;
  return SizeWellField(project, stream, nowhere);
}

}  // namespace kestrune

#endif  // KESTRUNE_RUN_EXAMPLE_RUN_TESTUTIL_H_
