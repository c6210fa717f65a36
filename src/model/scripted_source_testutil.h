// A deviate source for tests: hands out a script of deviates in order and
// counts how many the model took, so a test can pin both the values drawn
// and the length of the draw sequence.
#ifndef KESTRUNE_MODEL_SCRIPTED_SOURCE_TESTUTIL_H_
#define KESTRUNE_MODEL_SCRIPTED_SOURCE_TESTUTIL_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "sampling/deviates.h"

namespace kestrune {

class ScriptedSource : public NormalSource {
 public:
  // Hands out `script`; asking for more is a test failure (and yields 0).
  explicit ScriptedSource(std::vector<float> script)
      : script_(std::move(script)) {}

  // Hands out `value` for ever.
  static ScriptedSource Repeating(float value) {
    ScriptedSource source({});
    source.repeat_ = true;
    source.fill_ = value;
    return source;
  }

  float gasdev() override {
    ++used_;
    if (used_ <= script_.size()) return script_[used_ - 1];
    if (!repeat_) ADD_FAILURE() << "deviate " << used_ << " is not scripted";
    return fill_;
  }

  // Deviates handed out so far.
  size_t used() const { return used_; }

 private:
  std::vector<float> script_;
  bool repeat_ = false;
  float fill_ = 0.0f;
  size_t used_ = 0;
};

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_SCRIPTED_SOURCE_TESTUTIL_H_
