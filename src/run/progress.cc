/*
 * Draws and erases a one-line progress report on a terminal, timed by an injected clock. Update
 * shows nothing until a second after the start, then rewrites the line at most every 0.2 s. It
 * records whether the line is shown, so Erase, Start and the destructor write only when there is
 * something to remove. When disabled, the clock is never read and nothing is written.
 */
#include "run/progress.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace kestrune {
namespace {

// Shown after this long, then rewritten at most this often.
constexpr double kFirstShowSeconds = 1.0;
constexpr double kRefreshSeconds = 0.2;

// "1234567" as "1,234,567".
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  // Digits before the first comma: for 1234567 (7 digits) lead is 1, so commas go before indices 1
  // and 4, giving 1,234,567; for a length that is a multiple of three, lead is 0 and the i != 0
  // test keeps a comma off the front.
  int lead = static_cast<int>(digits.size() % 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (static_cast<int>(i) - lead) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

ProgressLine::Clock ProgressLine::SteadyClock() {
  return [] {
    return std::chrono::duration<double>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

ProgressLine::ProgressLine(ByteSink& terminal, bool enabled, Clock clock)
    : terminal_(terminal),
      enabled_(enabled),
      clock_(std::move(clock)),
      start_(enabled_ ? clock_() : 0.0) {}

ProgressLine::~ProgressLine() { Erase(); }

void ProgressLine::Start() {
  Erase();
  if (enabled_) start_ = clock_();
}

std::string ProgressLine::Text(int64_t done, int64_t total, double seconds) {
  std::string text = Grouped(done) + " of " + Grouped(total) + " realisations";
  if (total > 0) {
    text += " (" + std::to_string(done * 100 / total) + " %)";
  }
  if (seconds > 0.0 && done > 0) {
    double rate = static_cast<double>(done) / seconds;
    text += ", " + Grouped(static_cast<int64_t>(rate)) + " a second";
    // The guard above keeps rate above zero, and the remaining count is divided by it: 250000 of
    // 1000000 in 2 s gives 125000 a second and 750000 / 125000 = 6 s left.
    double left = static_cast<double>(total - done) / rate;
    text += ", " + std::to_string(static_cast<int64_t>(std::ceil(left))) +
            " s left";
  }
  return text;
}

void ProgressLine::Update(int64_t done, int64_t total) {
  if (!enabled_) return;
  double now = clock_();
  double seconds = now - start_;
  if (seconds < kFirstShowSeconds) return;
  if (shown_ && now - last_shown_ < kRefreshSeconds) return;
  // Carriage return, the text, then erase whatever a longer line left.
  std::string line = "\r" + Text(done, total, seconds) + "\x1b[K";
  (void)terminal_.Write(line.data(), line.size());
  shown_ = true;
  last_shown_ = now;
}

void ProgressLine::Erase() {
  if (!shown_) return;
  static constexpr char kErase[] = "\r\x1b[K";
  (void)terminal_.Write(kErase, sizeof kErase - 1);
  shown_ = false;
}

}  // namespace kestrune
