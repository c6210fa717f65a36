/*
 * Turns target Spearman rank correlations into a normal-score (Pearson) matrix, factors it by
 * Cholesky in extended precision, and mixes a realisation's standard normal deviates in place with
 * that factor. CorrelationProblems must come back empty before NormalScoreMatrix,
 * CheckCorrelations or RepairCorrelations run, because those index names and the matrix by target
 * indices without checking them. DeviateTargets first flips or drops targets by each quantity's
 * direction. When the factorisation fails, CheckCorrelations searches principal submatrices,
 * smallest first, for a set that already fails, and words it. RepairCorrelations instead projects
 * alternately onto floored-eigenvalue and unit-diagonal matrices and reports each pair it moved.
 */
#include "sampling/rank_copula.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>

namespace kestrune {
namespace {

// Higham's iteration stops when successive iterates and the two
// projections agree to this relative size, or after kMostIterations.
constexpr double kRepairTolerance = 1e-13;
// If the iterates have not settled by this count, the loop simply ends and the final
// raise-and-rescale step still runs on the last iterate.
constexpr int kMostIterations = 100000;

// Three significant digits, so 0.9 prints as "0.9" and 1 - 1e-12 prints as "1"; a NaN prints as
// "nan".
std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g", v);
  return buffer;
}

std::string PairName(const RankCorrelations& c, int i, int j) {
  return c.names[static_cast<size_t>(i)] + " and " +
         c.names[static_cast<size_t>(j)];
}

// "a", "a and b", "a, b and c".
std::string ListOf(const std::vector<std::string>& items) {
  std::string text;
  for (size_t k = 0; k < items.size(); ++k) {
    // For three items the pieces are "a", ", b", " and c"; only the separator before the last item
    // is " and ".
    if (k > 0) text += k + 1 == items.size() ? " and " : ", ";
    text += items[k];
  }
  return text;
}

// Copies index by index, so the row-by-row layout of SquareMatrix never meets Eigen's own storage
// order.
Eigen::MatrixXd ToEigen(const SquareMatrix& m) {
  Eigen::MatrixXd e(m.n, m.n);
  for (int i = 0; i < m.n; ++i) {
    for (int j = 0; j < m.n; ++j) e(i, j) = m(i, j);
  }
  return e;
}

SquareMatrix FromEigen(const Eigen::MatrixXd& e) {
  SquareMatrix m{static_cast<int>(e.rows()),
                 std::vector<double>(static_cast<size_t>(e.size()))};
  for (int i = 0; i < m.n; ++i) {
    for (int j = 0; j < m.n; ++j) m(i, j) = e(i, j);
  }
  return m;
}

// The nearest symmetric matrix whose eigenvalues are all at least `floor`:
// the eigenvalues below it raised to it.
Eigen::MatrixXd RaiseEigenvalues(const Eigen::MatrixXd& r, double floor) {
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(r);
  Eigen::VectorXd values = solver.eigenvalues().cwiseMax(floor);
  const Eigen::MatrixXd& vectors = solver.eigenvectors();
  Eigen::MatrixXd x = vectors * values.asDiagonal() * vectors.transpose();
  // Averaging with the transpose removes the rounding asymmetry of the triple product, so later
  // eigensolves and norms see an exactly symmetric matrix.
  return 0.5 * (x + x.transpose());
}

SquareMatrix Submatrix(const SquareMatrix& m, const std::vector<int>& rows) {
  SquareMatrix s{static_cast<int>(rows.size()),
                 std::vector<double>(rows.size() * rows.size())};
  for (int i = 0; i < s.n; ++i) {
    for (int j = 0; j < s.n; ++j) {
      s(i, j) = m(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]);
    }
  }
  return s;
}

// The next subset of the same size in increasing order, or false.
bool NextSubset(std::vector<int>& subset, int n) {
  const int k = static_cast<int>(subset.size());
  for (int i = k - 1; i >= 0; --i) {
    // Position i can go up to n - k + i. For n = 4, k = 2 the order is {0,1}, {0,2}, {0,3}, {1,2},
    // {1,3}, {2,3}, then false.
    if (subset[static_cast<size_t>(i)] < n - k + i) {
      ++subset[static_cast<size_t>(i)];
      for (int j = i + 1; j < k; ++j) {
        subset[static_cast<size_t>(j)] = subset[static_cast<size_t>(j - 1)] + 1;
      }
      return true;
    }
  }
  return false;
}

// Matches the pair in either order and returns the first match's Spearman value. It returns 0 for
// a pair with no target, which is how an unset pair counts.
double TargetOf(const RankCorrelations& c, int i, int j) {
  for (const CorrelationTarget& t : c.targets) {
    if ((t.first == i && t.second == j) || (t.first == j && t.second == i)) {
      return t.spearman;
    }
  }
  return 0;
}

bool HasTarget(const RankCorrelations& c, int i, int j) {
  for (const CorrelationTarget& t : c.targets) {
    if ((t.first == i && t.second == j) || (t.first == j && t.second == i)) {
      return true;
    }
  }
  return false;
}

std::string InconsistencyText(const RankCorrelations& c,
                              const Inconsistency& found) {
  std::vector<std::string> names, pairs;
  for (int i : found.culprits) names.push_back(c.names[static_cast<size_t>(i)]);
  for (size_t a = 0; a < found.culprits.size(); ++a) {
    for (size_t b = a + 1; b < found.culprits.size(); ++b) {
      const int i = found.culprits[a], j = found.culprits[b];
      pairs.push_back(PairName(c, i, j) + " " +
                      (HasTarget(c, i, j) ? Number(TargetOf(c, i, j))
                                          : std::string("0 (not set)")));
    }
  }
  std::string text;
  // A failing pair means its single correlation is too near ±1; the target's sign chooses which
  // bound is named.
  if (found.culprits.size() == 2) {
    text =
        "the rank correlation between " + ListOf(names) + " (" +
        Number(TargetOf(c, found.culprits[0], found.culprits[1])) +
        ") is too close to " +
        (TargetOf(c, found.culprits[0], found.culprits[1]) > 0 ? "1" : "-1") +
        " for each of the two to keep a variation of its own";
  } else {
    text = "the rank correlations between " + ListOf(names) +
           " cannot hold together (" + ListOf(pairs) + ")";
  }
  text +=
      ": the smallest eigenvalue of their normal-score correlation "
      "matrix is " +
      Number(found.culprits_eigenvalue);
  // The whole matrix's eigenvalue is added only when the culprits are a proper subset of the
  // quantities.
  if (found.culprits.size() < c.names.size()) {
    text += ", and of the whole matrix " + Number(found.smallest_eigenvalue);
  }
  text +=
      "; it must be above 0. Change one of them, or ask for the nearest "
      "consistent correlations";
  return text;
}

}  // namespace

double NormalScoreCorrelation(double spearman) {
  // Exact ±1 is returned untouched, so the round trip keeps ±1 exactly. The clamp stops rounding
  // in sin or asin from stepping past ±1.
  if (std::fabs(spearman) == 1) return spearman;
  return std::clamp(2 * std::sin(std::numbers::pi * spearman / 6), -1.0, 1.0);
}

double SpearmanOfNormalScores(double pearson) {
  if (std::fabs(pearson) == 1) return pearson;
  return std::clamp(6 / std::numbers::pi * std::asin(pearson / 2), -1.0, 1.0);
}

std::vector<std::string> CorrelationProblems(const RankCorrelations& c) {
  std::vector<std::string> out;
  const int n = static_cast<int>(c.names.size());
  // The size problem is recorded, but the targets are still checked, so every problem is listed at
  // once.
  if (n > kMaxCorrelatedQuantities) {
    out.push_back("at most " + std::to_string(kMaxCorrelatedQuantities) +
                  " quantities can be correlated, got " + std::to_string(n));
  }
  for (size_t k = 0; k < c.targets.size(); ++k) {
    const CorrelationTarget& t = c.targets[k];
    if (t.first < 0 || t.first >= n || t.second < 0 || t.second >= n) {
      out.push_back(
          "a rank correlation names a quantity that is not among "
          "the correlated ones");
      // Skips the remaining checks, which would index names with the bad index.
      continue;
    }
    if (t.first == t.second) {
      out.push_back(c.names[static_cast<size_t>(t.first)] +
                    " cannot be correlated with itself");
      continue;
    }
    const std::string pair = PairName(c, t.first, t.second);
    // Written as a negated comparison so that NaN, for which every comparison is false, is caught
    // here too.
    if (!(std::fabs(t.spearman) <= 1)) {
      out.push_back("the rank correlation between " + pair +
                    " must lie between -1 and 1, got " + Number(t.spearman));
    } else if (std::fabs(t.spearman) == 1) {
      out.push_back("the rank correlation between " + pair + " is " +
                    Number(t.spearman) +
                    ": two quantities that move as one leave the second no "
                    "variation of its own; use a value between -1 and 1");
    }
    // Compares only with earlier targets, so a repeated pair is reported once, at its later
    // occurrence.
    for (size_t e = 0; e < k; ++e) {
      const CorrelationTarget& u = c.targets[e];
      if ((u.first == t.first && u.second == t.second) ||
          (u.first == t.second && u.second == t.first)) {
        out.push_back("the rank correlation between " + pair +
                      " is given twice");
        break;
      }
    }
  }
  return out;
}

RankCorrelations DeviateTargets(const RankCorrelations& c,
                                std::span<const int> directions,
                                std::vector<std::string>& problems) {
  RankCorrelations out{c.names, {}};
  for (const CorrelationTarget& t : c.targets) {
    // The product is 0 when either direction is 0. Otherwise it gives the sign: -1 * 1 turns a
    // value target of -0.4 into a deviate target of 0.4.
    const int sign = directions[static_cast<size_t>(t.first)] *
                     directions[static_cast<size_t>(t.second)];
    if (sign == 0) {
      // When both directions are 0, only the first quantity is named.
      const int fixed =
          directions[static_cast<size_t>(t.first)] == 0 ? t.first : t.second;
      problems.push_back(
          c.names[static_cast<size_t>(fixed)] +
          " does not move one way with its draw (a fixed value, or a triple "
          "that goes down and up), so its rank correlation with " +
          c.names[static_cast<size_t>(fixed == t.first ? t.second : t.first)] +
          " cannot be set");
      continue;
    }
    out.targets.push_back({t.first, t.second, sign * t.spearman});
  }
  return out;
}

SquareMatrix NormalScoreMatrix(const RankCorrelations& c) {
  const int n = static_cast<int>(c.names.size());
  // Pairs without a target keep the 0 set here.
  SquareMatrix m{n, std::vector<double>(static_cast<size_t>(n * n), 0.0)};
  for (int i = 0; i < n; ++i) m(i, i) = 1;
  for (const CorrelationTarget& t : c.targets) {
    m(t.first, t.second) = m(t.second, t.first) =
        NormalScoreCorrelation(t.spearman);
  }
  return m;
}

std::optional<CopulaFactor> CopulaFactor::Of(const SquareMatrix& m) {
  const int n = m.n;
  if (n > kMaxCorrelatedQuantities) {
    throw std::invalid_argument("more than " +
                                std::to_string(kMaxCorrelatedQuantities) +
                                " quantities to correlate");
  }
  CopulaFactor f;
  f.lower_ = {n, std::vector<double>(static_cast<size_t>(n * n), 0.0)};
  SquareMatrix& l = f.lower_;
  for (int j = 0; j < n; ++j) {
    // Pivot = m(j,j) − Σ L(j,k)², accumulated in long double in increasing k. For [[1,1],[1,1]]
    // the pivot at j = 1 is 1 − 1 = 0, so no factor is returned.
    long double pivot = m(j, j);
    for (int k = 0; k < j; ++k) {
      pivot -= static_cast<long double>(l(j, k)) * l(j, k);
    }
    // The negated test also refuses a NaN pivot.
    if (!(pivot > kLeastPivot)) return std::nullopt;
    const long double root = std::sqrt(pivot);
    l(j, j) = static_cast<double>(root);
    for (int i = j + 1; i < n; ++i) {
      long double sum = m(i, j);
      for (int k = 0; k < j; ++k) {
        sum -= static_cast<long double>(l(i, k)) * l(j, k);
      }
      // Divides by the unrounded long double root, so each entry is rounded to double only once.
      l(i, j) = static_cast<double>(sum / root);
    }
  }
  return f;
}

void CopulaFactor::Mix(std::span<float> z) const {
  // From the last row up, each row reads only deviates not yet mixed.
  for (int i = lower_.n - 1; i >= 0; --i) {
    long double sum = 0;
    for (int j = 0; j <= i; ++j) {
      sum += static_cast<long double>(lower_(i, j)) * z[static_cast<size_t>(j)];
    }
    // Row 0 has L(0,0) = sqrt(1) = 1 exactly, so the sum equals z(0) and rounds back to the same
    // float.
    z[static_cast<size_t>(i)] = static_cast<float>(sum);
  }
}

void CopulaFactor::MixAt(std::span<float> deviates,
                         std::span<const size_t> positions) const {
  // A fixed buffer suffices because Of refuses more than kMaxCorrelatedQuantities rows, and the
  // size check below bounds n by size().
  std::array<float, kMaxCorrelatedQuantities> z{};
  const size_t n = positions.size();
  // Throws before any deviate is read or written, so a mismatch leaves the realisation untouched.
  if (n != static_cast<size_t>(size())) {
    throw std::logic_error("mixing positions do not match the correlations");
  }
  for (size_t k = 0; k < n; ++k) z[k] = deviates[positions[k]];
  Mix(std::span<float>(z.data(), n));
  for (size_t k = 0; k < n; ++k) deviates[positions[k]] = z[k];
}

double SmallestEigenvalue(const SquareMatrix& m) {
  if (m.n == 0) return 1;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(ToEigen(m),
                                                        Eigen::EigenvaluesOnly);
  // Eigen's self-adjoint solver returns eigenvalues in increasing order, so entry 0 is the
  // smallest.
  return solver.eigenvalues()(0);
}

CorrelationCheck CheckCorrelations(const RankCorrelations& c) {
  const SquareMatrix m = NormalScoreMatrix(c);
  if (std::optional<CopulaFactor> f = CopulaFactor::Of(m)) return {f, {}};
  Inconsistency found;
  found.smallest_eigenvalue = SmallestEigenvalue(m);
  // The smallest principal submatrices first; the whole matrix, in its own
  // order, fails the same factorisation, so the search ends by it at the
  // latest.
  for (int size = 2; size <= m.n && found.culprits.empty(); ++size) {
    std::vector<int> subset(static_cast<size_t>(size));
    for (int k = 0; k < size; ++k) subset[static_cast<size_t>(k)] = k;
    do {
      const SquareMatrix s = Submatrix(m, subset);
      // In a do-while, continue still evaluates NextSubset, so a subset that factors just moves on
      // to the next one.
      if (CopulaFactor::Of(s)) continue;
      const double least = SmallestEigenvalue(s);
      // Within one size, the strict comparison keeps the earliest subset among equal eigenvalues.
      // The outer loop stops after the first size that yields any culprit.
      if (found.culprits.empty() || least < found.culprits_eigenvalue) {
        found.culprits = subset;
        found.culprits_eigenvalue = least;
      }
    } while (NextSubset(subset, m.n));
  }
  found.message = InconsistencyText(c, found);
  return {{}, found};
}

Repair RepairCorrelations(const RankCorrelations& c) {
  const SquareMatrix target = NormalScoreMatrix(c);
  const int n = target.n;
  Repair repair;
  repair.repaired.names = c.names;
  // A matrix already at or above the floor is returned unchanged with iterations left at 0.
  if (SmallestEigenvalue(target) >= kRepairedLeastEigenvalue) {
    repair.matrix = target;
  } else {
    const Eigen::MatrixXd a = ToEigen(target);
    // y is the unit-diagonal iterate, x the floored-eigenvalue iterate. Dykstra's correction is
    // subtracted only before the eigenvalue projection.
    Eigen::MatrixXd y = a, x = a;
    Eigen::MatrixXd correction = Eigen::MatrixXd::Zero(n, n);
    for (int it = 1; it <= kMostIterations; ++it) {
      repair.iterations = it;
      const Eigen::MatrixXd r = y - correction;
      const Eigen::MatrixXd x_next =
          RaiseEigenvalues(r, kRepairedLeastEigenvalue);
      // The correction records what the eigenvalue projection added, so the next pass can take it
      // back out.
      correction = x_next - r;
      Eigen::MatrixXd y_next = x_next;
      y_next.diagonal().setOnes();
      // Settling is judged relative to the Frobenius norm of the new unit-diagonal iterate. All
      // three differences must fall below 1e-13 times it.
      const double size = y_next.norm();
      const bool settled = (x_next - x).norm() <= kRepairTolerance * size &&
                           (y_next - y).norm() <= kRepairTolerance * size &&
                           (y_next - x_next).norm() <= kRepairTolerance * size;
      x = x_next;
      y = y_next;
      if (settled) break;
    }
    // The last unit-diagonal iterate may lie a hair outside the floor:
    // raise its eigenvalues once more and scale the diagonal back to ones
    // (D^-1/2 X D^-1/2 keeps a positive definite matrix so).
    Eigen::MatrixXd z = RaiseEigenvalues(y, kRepairedLeastEigenvalue);
    // Every diagonal entry is at least the floor after raising, so the square roots are positive.
    // A diagonal of 1.000001 gives a scale of about 0.9999995.
    Eigen::VectorXd scale = z.diagonal().cwiseSqrt().cwiseInverse();
    z = scale.asDiagonal() * z * scale.asDiagonal();
    z = 0.5 * (z + z.transpose());
    // Resets the diagonal after scaling to remove any leftover rounding from 1.
    z.diagonal().setOnes();
    repair.matrix = FromEigen(z);
  }
  std::optional<CopulaFactor> factor = CopulaFactor::Of(repair.matrix);
  // Even the repaired matrix must pass the same pivot test, or the repair throws instead of
  // returning an unusable factor.
  if (!factor) {
    throw std::logic_error("the repaired correlations are not consistent");
  }
  repair.factor = *factor;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      // Converts back to Spearman. Pairs within 1e-12 of 0 are left out of the repaired targets. A
      // pair with no target is compared against 0, so one that gains correlation is listed as a
      // change.
      const double value = SpearmanOfNormalScores(repair.matrix(i, j));
      if (std::fabs(value) > 1e-12) {
        repair.repaired.targets.push_back({i, j, value});
      }
      const double before = TargetOf(c, i, j);
      if (std::fabs(value - before) > 1e-12) {
        repair.changes.push_back({i, j, before, value});
      }
    }
  }
  return repair;
}

}  // namespace kestrune
