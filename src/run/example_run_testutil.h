// The bundled example project for the tests and benchmarks of the engine and
// of what reads its results.
#ifndef KESTRUNE_RUN_EXAMPLE_RUN_TESTUTIL_H_
#define KESTRUNE_RUN_EXAMPLE_RUN_TESTUTIL_H_

#include <string>

#include "project/project.h"
#include "project/project_file.h"
#include "textio/channel.h"
#include "textio/io.h"

namespace kestrune {

// examples/Project01.dat, as read.
inline Project ExampleProject() {
  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  return ReadProjectFile(io,
                         std::string(KESTRUNE_EXAMPLES_DIR) + "/Project01.dat");
}

}  // namespace kestrune

#endif  // KESTRUNE_RUN_EXAMPLE_RUN_TESTUTIL_H_
