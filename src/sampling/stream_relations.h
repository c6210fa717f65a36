// How two stretches of the generator's one cycle are related: where a state
// lies on the cycle, and how closely two streams are tied when one runs
// through a fixed multiple of the other's states.
//
// Positions. The generator's multiplier a = 16807 is a primitive root of the
// prime M = 2^31 - 1, so each state s in 1..M - 1 is a^e (mod M) for one e in
// 0..M - 2, and a^H = -1 (mod M) for H = (M - 1) / 2 = 2^30 - 1. The
// position of s is e modulo H: a state and its complement M - s share their
// position. A stream whose table is seeded from s hands out states (behind
// its shuffle table) taken from s a, s a^2, ...: positions one, two, ...
// after s's (modulo H). Two states at the same position are the same or
// complements, x and M - x, whose uniform deviates are u and about 1 - u.
//
// Multipliers. Any two states are related by one multiplier: t = c s with
// c = a^(e_t - e_s). Two streams seeded from s and from t = c s run through
// states that are c times each other's, step for step, and c a^d times each
// other's d steps apart: the multipliers between their stretches are c a^d,
// at positions (e_t - e_s + d) modulo H, the same whatever s is.
//
// The spectral test. The pairs of states (x, c x mod M) form the lattice
//   L_c = {(x, y) : y = c x (mod M)}, spanned by (1, c) and (0, M),
// of area M. With (x, y) a shortest nonzero vector of L_c and nu its length,
// the pairs of uniform deviates (u, u') = (s / M, c s / M) satisfy
// x u' - y u = an integer: they lie on parallel lines 1 / nu apart, and no
// family of lines holding them all is further apart (the lattice of such
// lines is L_c turned a quarter round). So nu measures how closely u' is tied
// to u: c = M - 1 (that is -1) has (1, -1), nu = sqrt 2, u' = 1 - u; c = 2
// has (1, 2), nu = sqrt 5, u' = 2u or 2u - 1. A random multiplier has nu near
// sqrt(M) = 46341 (at most (4/3)^(1/4) sqrt(M) = 49797); the generator's own
// step, c = a, has (1, 16807). A multiplier is poor when nu < kPoorLength.
//
// Why 100. The harm of a poor multiplier between two fields is that their
// well fields, sized from each stream's first draws, come out alike or
// opposite. Measured on the example project over 400,000 pairs of streams
// seeded from s and c s, s drawn at random (kestrune_field_coverage
// multipliers): the production-well counts of the two correlate -0.25 for
// c = -1 (nu^2 = 2), -0.047 for c = 2 and 1/2 and +0.049 for -2 (nu^2 =
// 5), +0.041 for c = 3 (10), +0.019 for c = 5 (26), +0.010 for c = 7 (50),
// and from nu^2 = 101 on (c = 10, 10/3, 20, 20/7, 50, 100) within 0.003 of
// 0, the experiment's standard error being 0.0016. The tie falls about as
// fast as 1 / nu^2. nu >= 100 keeps ten times the length (a hundred times
// the square) of the last multiplier with a measurable effect, and rejects
// 1 multiplier in 225,000. The tie also holds a few steps apart: c = 2 a
// lag of 5, 20, 50, 100 steps away gives -0.041, -0.020, -0.005, -0.001,
// and c = -1 three steps away still -0.22; hence the lags that
// field_seeds.h checks.
//
// Counting them. Every nonzero vector of L_c with x^2 + y^2 < 100^2 < M has
// x != 0 (M divides y when x = 0) and y != 0 (c x != 0 for 0 < |x| < M); a
// shortest one is primitive (dividing it by a common factor g, which is
// invertible modulo M, leaves a shorter vector of L_c). So c is poor exactly
// when c = y / x or -y / x (mod M) for a primitive (x, y) with x, y >= 1 and
// x^2 + y^2 < 100^2: 4,771 such pairs, each giving its own position (two
// pairs with y / x = +-y' / x' would have x y' = +-x' y, both sides below M
// in magnitude, so x = x' and y = y').
#ifndef KESTRUNE_SAMPLING_STREAM_RELATIONS_H_
#define KESTRUNE_SAMPLING_STREAM_RELATIONS_H_

#include <cstdint>
#include <vector>

namespace kestrune {

// H: positions run over 0..H - 1.
inline constexpr int32_t kHalfCycle = 1073741823;  // (2^31 - 2) / 2

// The length below which a multiplier is poor.
inline constexpr int64_t kPoorLength = 100;

// The position of `state` (1..2^31 - 2): the e in 0..H - 1 with state =
// a^e or -a^e (mod M). Found by Pohlig and Hellman's method over H = 3^2 *
// 7 * 11 * 31 * 151 * 331. Throws std::invalid_argument, naming the state,
// outside that range.
int32_t CyclePosition(int32_t state);

// The distance between two positions around the cycle of H positions: the
// smaller of (p - q) mod H and (q - p) mod H. Positions in 0..H - 1.
int32_t PositionDistance(int32_t p, int32_t q);

// nu^2: the squared length of a shortest nonzero vector of L_c, for a
// multiplier c in 1..2^31 - 2, by Gauss and Lagrange's reduction of the
// basis (1, c), (0, M). Throws std::invalid_argument, naming c, outside that
// range.
int64_t ShortestVectorSquared(int32_t multiplier);

// Whether nu < kPoorLength.
bool IsPoorMultiplier(int32_t multiplier);

// The positions of the poor multipliers, sorted and distinct: each the
// CyclePosition of y / x for a primitive pair above (so a^p is poor exactly
// when p is among them). Built on first use (some 4,800 discrete
// logarithms) and never changed after.
const std::vector<int32_t>& PoorPositions();

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_STREAM_RELATIONS_H_
