#include "economics/solver.h"

#include <cmath>

#include "textio/program_end.h"

namespace kestrune {
namespace {

constexpr float kWidening = 1.6f;
constexpr int kMaxWidenings = 50;
constexpr int kMaxHalvings = 40;

// Strictly opposite signs. The product of two singles is exact in extended
// precision, so a tiny pair cannot underflow to a zero that hides the sign
// change; a zero value never counts and a value that is not a number fails.
bool Brackets(float f1, float f2) {
  return static_cast<long double>(f1) * f2 < 0.0L;
}

// One widening step: the end moves away from the other by 1.6 times the
// width, formed in extended precision and stored in single precision.
float Widened(float end, float other) {
  return static_cast<float>(end + kWidening *
                                      (static_cast<long double>(end) - other));
}

}  // namespace

void zbrac(const CashFlow& block1, float& r1, float& r2, bool& found, Io& io) {
  if (r1 == r2) io.WriteFree(Io::kConsoleOut, 570, {"wrong argument"});
  float f1 = npv(block1, r1);
  float f2 = npv(block1, r2);
  found = true;
  for (int j = 0; j < kMaxWidenings; ++j) {
    if (Brackets(f1, f2)) return;
    // A value that is not a number fails the comparison, so r2 moves.
    if (std::fabs(f1) < std::fabs(f2)) {
      r1 = Widened(r1, r2);
      f1 = npv(block1, r1);
    } else {
      r2 = Widened(r2, r1);
      f2 = npv(block1, r2);
    }
  }
  // The bracket test is not repeated after the last widening.
  found = false;
}

float rtbis(const CashFlow& block1, float r1, float r2, float acc, Io& io) {
  float f2 = npv(block1, r2);
  float f1 = npv(block1, r1);
  // Written so that a value that is not a number passes as feasible.
  if (static_cast<long double>(f1) * f2 >= 0.0L) {
    io.WriteFree(Io::kConsoleOut, 596,
                 {" WARNING : Project is not feasible !"});
    io.SkipRecord(Io::kConsoleIn, 596);
    throw ProgramEnd::Stop(597);
  }
  // x starts at the end with the negative value; dx points to the other.
  float x;
  float dx;
  if (f1 < 0.0f) {
    x = r1;
    dx = static_cast<float>(static_cast<long double>(r2) - r1);
  } else {
    x = r2;
    dx = static_cast<float>(static_cast<long double>(r1) - r2);
  }
  for (int j = 0; j < kMaxHalvings; ++j) {
    dx = static_cast<float>(dx * 0.5L);
    float xm = static_cast<float>(static_cast<long double>(x) + dx);
    float fm = npv(block1, xm);
    if (fm <= 0.0f) x = xm;
    if (std::fabs(dx) < acc || fm == 0.0f) return x;
  }
  io.Pause("too many bisections");
  return x;
}

}  // namespace kestrune
