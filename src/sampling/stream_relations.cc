#include "sampling/stream_relations.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>
#include <string>

#include "sampling/deviates.h"

namespace kestrune {
namespace {

constexpr uint64_t kM = kGeneratorModulus;

// Both factors below M < 2^31: the product is below 2^62, exact in 64 bits.
uint64_t MulMod(uint64_t x, uint64_t y) { return x * y % kM; }

uint64_t PowMod(uint64_t base, uint64_t e) {
  uint64_t power = 1;
  base %= kM;
  while (e != 0) {
    if (e & 1) power = MulMod(power, base);
    base = MulMod(base, base);
    e >>= 1;
  }
  return power;
}

// The inverse modulo the prime M, by Fermat: x^(M - 2).
uint64_t InverseMod(uint64_t x) { return PowMod(x, kM - 2); }

void RequireState(int32_t value, const char* what) {
  if (value < 1 || value > kGeneratorModulus - 1) {
    throw std::invalid_argument(std::string(what) + " " +
                                std::to_string(value) +
                                " is not a generator state in 1..2147483646");
  }
}

// The prime powers of H = 3^2 * 7 * 11 * 31 * 151 * 331.
constexpr std::array<uint32_t, 6> kFactors = {9, 7, 11, 31, 151, 331};

}  // namespace

int32_t CyclePosition(int32_t state) {
  RequireState(state, "the state");
  // Pohlig and Hellman. With N = M - 1 = 2H and q one of the prime powers of
  // H, g = a^(N / q) has order q, and state^(N / q) = g^e for state = a^e,
  // so the power of g that state^(N / q) is gives e modulo q (found by
  // trying the q powers: q <= 331). Those residues for every q fix e modulo
  // H (the q are coprime), and e modulo H is the position: -1 = a^H, so
  // -state = a^(e + H) has the same one.
  constexpr uint64_t kN = kM - 1;
  uint64_t residue = 0, modulus = 1;  // e = residue (mod modulus)
  for (uint32_t q : kFactors) {
    const uint64_t g = PowMod(16807, kN / q);
    const uint64_t h = PowMod(static_cast<uint64_t>(state), kN / q);
    uint64_t r = 0;
    for (uint64_t power = 1; power != h; power = MulMod(power, g)) ++r;
    // Combine: residue + modulus * t = r (mod q), t in 0..q - 1.
    uint64_t t = 0;
    while ((residue + modulus * t) % q != r) ++t;
    residue += modulus * t;
    modulus *= q;
  }
  return static_cast<int32_t>(residue);
}

int32_t PositionDistance(int32_t p, int32_t q) {
  const int32_t forward = p >= q ? p - q : p - q + kHalfCycle;
  return std::min(forward, kHalfCycle - forward);
}

int64_t ShortestVectorSquared(int32_t multiplier) {
  RequireState(multiplier, "the multiplier");
  // Gauss and Lagrange. Keep u no longer than v; take from v the whole
  // multiple of u nearest to its projection on u, which leaves v no longer
  // than before; when v is still at least as long as u, u is a shortest
  // nonzero vector of the lattice they span, else swap and go on. The
  // lengths fall at every swap, so the loop ends. Starting from (1, c) with
  // c taken between -M/2 and M/2 and (0, M), every coordinate stays within
  // M in magnitude (the vectors only get shorter), so every squared length
  // and dot product is below 2 M^2 < 2^63, and each product q * u[i] is
  // below 2M: all exact in 64 bits.
  struct Vec {
    int64_t x, y;
  };
  auto dot = [](Vec a, Vec b) { return a.x * b.x + a.y * b.y; };
  const int64_t m = kGeneratorModulus;
  int64_t c = multiplier;
  if (c > m / 2) c -= m;
  Vec u{1, c}, v{0, m};
  int64_t uu = dot(u, u);
  for (;;) {
    // q: the integer nearest uv / uu (|uv| < 2^63, uu >= 1).
    const int64_t uv = dot(u, v);
    int64_t q = uv / uu;
    const int64_t rest = uv - q * uu;
    if (2 * (rest < 0 ? -rest : rest) > uu) q += uv < 0 ? -1 : 1;
    v = {v.x - q * u.x, v.y - q * u.y};
    const int64_t vv = dot(v, v);
    if (vv >= uu) return uu;
    std::swap(u, v);
    uu = vv;
  }
}

bool IsPoorMultiplier(int32_t multiplier) {
  return ShortestVectorSquared(multiplier) < kPoorLength * kPoorLength;
}

const std::vector<int32_t>& PoorPositions() {
  static const std::vector<int32_t> positions = [] {
    std::vector<int32_t> found;
    for (int64_t x = 1; x < kPoorLength; ++x) {
      const uint64_t inverse = InverseMod(static_cast<uint64_t>(x));
      for (int64_t y = 1; x * x + y * y < kPoorLength * kPoorLength; ++y) {
        if (std::gcd(x, y) != 1) continue;
        const uint64_t c = MulMod(static_cast<uint64_t>(y), inverse);
        found.push_back(CyclePosition(static_cast<int32_t>(c)));
      }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  }();
  return positions;
}

}  // namespace kestrune
