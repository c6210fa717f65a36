// Rank correlations between uncertain quantities, made by mixing their
// standard normal deviates (a Gaussian copula).
//
// The user states target Spearman rank correlations between quantities that
// are drawn once per realisation, each from one deviate. The deviates of
// those quantities, taken from the stream as ever, are mixed in a fixed
// order by the Cholesky factor L of the matrix of normal-score
// correlations:
//
//   z' = L z,   r_ij = 2 sin(pi rho_ij / 6),
//
// where rho_ij is the target rank correlation. For standard normal deviates
// with correlation r the rank correlation is (6 / pi) asin(r / 2), so the
// mixed deviates, and every quantity drawn from them by a rising or falling
// transform (sampling/input_family.h), carry the target rank correlations
// in the population; each mixed deviate is still exactly standard normal,
// as each row of L has unit length (the matrix's diagonal of ones).
//
// What the mixing keeps and what it does not:
// - The stream: mixing reads deviates already drawn and writes them back
//   in place; nothing more is drawn, so a realisation takes as many
//   deviates at the same positions as without correlations, and every run
//   stays a prefix of a longer one.
// - The first quantity of the order: L's first row is (1, 0, ...), so its
//   deviate, and its draws, are those of the uncorrelated run to the bit.
// - The law of every quantity: each mixed deviate is standard normal, so
//   each quantity's draws follow its family exactly as without
//   correlations. They are not the same draws: a mixed deviate is a new
//   number, not a reordering of the old ones, so only in law (not value
//   for value, nor as a sorted column) does a quantity other than the first
//   keep the uncorrelated run's draws. Re-ranking the draws of a whole run
//   (Iman and Conover) would keep each column's sorted values exactly, but
//   it needs every realisation's draws before any realisation can be
//   built, so the first n realisations of a run would no longer be those
//   of a shorter run, and realisation k of one run would no longer face
//   the same values of the uncorrelated quantities as realisation k of
//   another: the convergence trace, the runs over several well fields and
//   the pairing of alternatives all rest on both.
//
// Consistency. Not every set of targets can hold together (if A moves with
// B and with C, B and C cannot move against each other). The normal-score
// matrix must be positive definite: the Cholesky factorisation, formed in
// extended precision in a fixed order, must find every pivot (the share of
// a quantity's variance that the quantities before it leave unexplained)
// above kLeastPivot. An inconsistent matrix is refused with its smallest
// eigenvalue and the smallest set of quantities whose correlations already
// cannot hold (a triple, as a rule); a repair to the nearest consistent
// matrix (Higham's alternating projections) is made only when asked, and
// says what it changed for every pair.
#ifndef KESTRUNE_SAMPLING_RANK_COPULA_H_
#define KESTRUNE_SAMPLING_RANK_COPULA_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrune {

// At most this many quantities are correlated together (the search for the
// smallest inconsistent set looks at every subset).
inline constexpr int kMaxCorrelatedQuantities = 16;
// The least pivot of a consistent matrix.
inline constexpr double kLeastPivot = 1e-9;
// The least eigenvalue a repaired matrix is given, so that its pivots stay
// well above kLeastPivot.
inline constexpr double kRepairedLeastEigenvalue = 1e-6;

// The normal-score (Pearson) correlation that gives rank (Spearman)
// correlation `spearman` between standard normal deviates, 2 sin(pi rho /
// 6), and back, (6 / pi) asin(r / 2). Both map [-1, 1] onto itself, keep 0,
// +-1 and the sign, and differ by at most 0.018.
double NormalScoreCorrelation(double spearman);
double SpearmanOfNormalScores(double pearson);

// One target: the rank correlation between quantities `first` and `second`
// (indices into RankCorrelations::names).
struct CorrelationTarget {
  int first = 0;
  int second = 0;
  double spearman = 0;
};

// The targets among some quantities, in the order their deviates are
// mixed. A pair without a target is uncorrelated (0).
struct RankCorrelations {
  std::vector<std::string> names;  // as messages name them
  std::vector<CorrelationTarget> targets;
};

// What is wrong with the targets themselves, one sentence each: an index
// outside the names, a quantity paired with itself, a pair given twice, a
// value that is not a number or lies outside -1..1, a value of +-1 (two
// quantities that move as one are one quantity drawn twice: the program
// needs each to keep some freedom), more than kMaxCorrelatedQuantities
// quantities. Empty when the matrix can be formed (it may still be
// inconsistent: see CheckCorrelations).
std::vector<std::string> CorrelationProblems(const RankCorrelations& c);

// Targets stated between quantities' values, turned into targets between
// their deviates: a quantity whose value falls as its deviate rises
// (direction -1: a cost drawn from its deviate's upper end, see
// InputFamily::Direction) flips the sign of its pairs. A quantity whose
// direction is 0 (a fixed value, a triple that is not monotone) cannot be
// correlated: each such pair adds a sentence to `problems` and is dropped.
// Precondition: directions.size() == c.names.size().
RankCorrelations DeviateTargets(const RankCorrelations& c,
                                std::span<const int> directions,
                                std::vector<std::string>& problems);

// A symmetric matrix of n * n values, row by row.
struct SquareMatrix {
  int n = 0;
  std::vector<double> values;

  double operator()(int i, int j) const {
    return values[static_cast<size_t>(i * n + j)];
  }
  double& operator()(int i, int j) {
    return values[static_cast<size_t>(i * n + j)];
  }
};

// The normal-score matrix of the targets: 1 on the diagonal,
// NormalScoreCorrelation of each target off it, 0 elsewhere.
// Precondition: CorrelationProblems(c) is empty.
SquareMatrix NormalScoreMatrix(const RankCorrelations& c);

// The Cholesky factor of a consistent matrix, and the mixing.
class CopulaFactor {
 public:
  // The factor of `m`, or nothing when a pivot is not above kLeastPivot.
  // Formed column by column, each sum in extended precision in increasing
  // index order and rounded once to double. Throws std::invalid_argument
  // for more than kMaxCorrelatedQuantities rows.
  static std::optional<CopulaFactor> Of(const SquareMatrix& m);

  int size() const { return lower_.n; }
  // L(i, j), 0 above the diagonal.
  double operator()(int i, int j) const { return lower_(i, j); }

  // z = L z in place, for z.size() == size(): each new deviate the sum of
  // L(i, j) z(j) for j <= i in extended precision, increasing j, rounded
  // once to single (so z(0) keeps its bits).
  void Mix(std::span<float> z) const;

  // The same for the deviates at `positions` of `deviates` (a
  // realisation's deviates as drawn): gathers them in the order of
  // `positions`, mixes them and puts them back; every other deviate, and
  // the count, are left as they are. Precondition: positions.size() ==
  // size(), each position within deviates and none repeated (a count that
  // differs from size() throws std::logic_error).
  void MixAt(std::span<float> deviates,
             std::span<const size_t> positions) const;

 private:
  SquareMatrix lower_;
};

// Why the targets cannot hold together.
struct Inconsistency {
  double smallest_eigenvalue = 0;  // of the whole normal-score matrix
  // The smallest set of quantities whose targets already cannot hold
  // (indices, increasing); of several such sets, the one whose matrix has
  // the smallest eigenvalue.
  std::vector<int> culprits;
  double culprits_eigenvalue = 0;
  // In words: which quantities, with their targets, and the two
  // eigenvalues.
  std::string message;
};

struct CorrelationCheck {
  std::optional<CopulaFactor> factor;          // when consistent
  std::optional<Inconsistency> inconsistency;  // otherwise
};

// Checks the targets: the factor of their normal-score matrix, or what
// makes them inconsistent. Precondition: CorrelationProblems(c) is empty.
CorrelationCheck CheckCorrelations(const RankCorrelations& c);

// The smallest eigenvalue of a symmetric matrix (1 for an empty one).
double SmallestEigenvalue(const SquareMatrix& m);

// What the repair changed for one pair (rank correlations).
struct PairChange {
  int first = 0;
  int second = 0;
  double target = 0;
  double repaired = 0;
};

struct Repair {
  // Every pair's repaired rank correlation (pairs that stay 0 omitted), in
  // the order of the matrix.
  RankCorrelations repaired;
  // Every pair whose rank correlation moved by more than 1e-12.
  std::vector<PairChange> changes;
  SquareMatrix matrix;  // the repaired normal-score matrix
  CopulaFactor factor;
  int iterations = 0;
};

// The nearest correlation matrix (Frobenius norm) to the targets'
// normal-score matrix whose eigenvalues are all at least
// kRepairedLeastEigenvalue, by Higham's alternating projections with
// Dykstra's correction; then its eigenvalues are raised to that floor once
// more and its diagonal rescaled to ones, which keeps it positive definite.
// A consistent matrix whose eigenvalues already reach the floor comes back
// unchanged. The repaired rank correlations are SpearmanOfNormalScores of
// the result. Precondition: CorrelationProblems(c) is empty.
Repair RepairCorrelations(const RankCorrelations& c);

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_RANK_COPULA_H_
