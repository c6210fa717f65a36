#include "run/engine.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "textio/program_end.h"

namespace kestrune {
namespace {

void AddAudit(SolverAudit& into, const SolverAudit& from) {
  into.filtered += from.filtered;
  into.fallbacks += from.fallbacks;
  into.mismatches += from.mismatches;
}

bool SameBits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// One realisation of a batch, from its deviates to its speculative solve.
struct Slot {
  size_t begin = 0;  // its deviates in Batch::deviates
  size_t count = 0;
  bool takes_all = true;     // false: it ends the run (see the drawing)
  std::exception_ptr error;  // the model ended the run here
  LastRealisation last;
  int32_t nyear = 0;
  DrawnQuantities drawn{};       // when the log keeps them
  DriverValues drivers{};        // likewise
  uint32_t impossible = 0;       // quantities drawn out of range
  RealisationMetrics metrics;    // when the log keeps them
  float r1_in = 0, r2_in = 0;    // the interval its solve started from
  float r1_out = 0, r2_out = 0;  // and the interval the solve left
  SolveResult solve;
};

enum class Stage { kFree, kDrawing, kDrawn, kBuilding, kBuilt };

// Consecutive realisations handed out together.
struct Batch {
  Stage stage = Stage::kFree;
  int64_t first = 0;  // realisation number of slots[0]
  std::vector<float> deviates;
  std::vector<Slot> slots;
  SolverAudit audit;  // this batch's share of the audit counts
};

class Pipeline {
 public:
  Pipeline(const Project& project, const WellField& field, NormalSource& stream,
           Outcomes& outcomes, RunEvents& events, const RunSettings& settings,
           RealisationLog* log)
      : model_(project),
        field_(field),
        stream_(stream),
        outcomes_(outcomes),
        events_(events),
        settings_(settings),
        log_(log),
        ring_(static_cast<size_t>(2 * settings.threads + 2)),
        r1_(project.r1),
        r2_(project.r2) {
    end_.interval = {project.r1, project.r2};
  }

  RunEnd Run();

 private:
  enum class Task { kNone, kCommit, kDraw, kBuild };

  // The stages, each done without holding the lock.
  void Draw(Batch& batch);
  void Build(Batch& batch, float r1, float r2);
  bool Commit(Batch& batch);
  // Puts a committed realisation's figures in the log.
  void Keep(const Slot& slot);

  // Picks the next task under the lock: the calling thread commits first,
  // then builds, then draws; other threads draw ahead first, then build.
  Task Pick(bool caller, int64_t& seq);
  // Runs one picked task; the lock is released while it runs.
  void Perform(Task task, int64_t seq, std::unique_lock<std::mutex>& lock);
  // Takes tasks until the run is over: the calling thread (`caller`), or
  // one of the others.
  void Work(bool caller);
  bool Finished() const {
    return failure_ != nullptr || ended_ ||
           (all_drawn_ && !drawing_ && committed_ == drawn_);
  }
  Batch& At(int64_t seq) {
    return ring_[static_cast<size_t>(seq) % ring_.size()];
  }

  const Project& model_;  // what the draws and the model read
  const WellField& field_;
  NormalSource& stream_;
  Outcomes& outcomes_;
  RunEvents& events_;
  const RunSettings& settings_;
  RealisationLog* log_;
  RunEnd end_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Batch> ring_;
  int64_t drawn_ = 0;      // batches whose drawing has begun
  int64_t committed_ = 0;  // batches committed
  bool drawing_ = false;
  bool all_drawn_ = false;
  bool ended_ = false;  // the commit ended the run (not feasible)
  std::exception_ptr failure_;
  int64_t next_realisation_ = 1;  // owned by the drawing stage
  // The committed interval, for the builds; end_.interval is the commit's
  // own copy, which only the commit moves.
  float r1_, r2_;
};

void Pipeline::Draw(Batch& batch) {
  batch.first = next_realisation_;
  batch.deviates.clear();
  batch.slots.clear();
  batch.audit = SolverAudit{};
  while (next_realisation_ <= model_.nreal &&
         batch.slots.size() < static_cast<size_t>(settings_.batch)) {
    Slot& slot = batch.slots.emplace_back();
    slot.begin = batch.deviates.size();
    slot.takes_all =
        DrawRealisationDeviates(model_, field_, stream_, batch.deviates);
    slot.count = batch.deviates.size() - slot.begin;
    ++next_realisation_;
    if (!slot.takes_all) {
      // Nothing after this realisation can be drawn or reached.
      next_realisation_ = int64_t{model_.nreal} + 1;
      break;
    }
  }
}

void Pipeline::Build(Batch& batch, float r1, float r2) {
  CashFlow block1;
  for (size_t i = 0; i < batch.slots.size(); ++i) {
    Slot& slot = batch.slots[i];
    const auto ireal = static_cast<int32_t>(batch.first + int64_t(i));
    DeviateCursor cursor(
        std::span<const float>(batch.deviates).subspan(slot.begin, slot.count));
    DrawTally tally;
    bool keep = log_ != nullptr && log_->tallied();
    bool metrics = log_ != nullptr && log_->keep_metrics;
    YearlyElectricity electricity;
    try {
      slot.last = BuildCashFlow(model_, field_, cursor, ireal, block1,
                                keep ? &tally : nullptr,
                                metrics ? &electricity : nullptr);
    } catch (const ProgramEnd&) {
      // The commit ends the run here; later slots are never reached.
      slot.error = std::current_exception();
      return;
    }
    if (!slot.takes_all) {
      throw std::logic_error("a realisation that ends the run was built");
    }
    assert(cursor.used() == slot.count);
    if (metrics) {
      slot.metrics =
          FigureRealisation(block1, electricity.revenue, electricity.energy_mwh,
                            log_->discount_rate);
    }
    if (keep) {
      slot.drawn = tally.Means();
      slot.drivers = tally.DriverMeans();
      slot.impossible = tally.impossible();
    }
    slot.nyear = block1.nyear;
    std::copy(block1.cf.begin(), block1.cf.end(), outcomes_.column(ireal));
    // Solved with the interval as it stands for this batch; the commit
    // solves again if earlier realisations moved it meanwhile.
    slot.r1_in = r1;
    slot.r2_in = r2;
    slot.solve = SolveRateOfReturn(block1, r1, r2, model_.acc,
                                   settings_.audit ? &batch.audit : nullptr);
    slot.r1_out = r1;
    slot.r2_out = r2;
  }
}

bool Pipeline::Commit(Batch& batch) {
  if (settings_.audit != nullptr) AddAudit(*settings_.audit, batch.audit);
  for (size_t i = 0; i < batch.slots.size(); ++i) {
    Slot& slot = batch.slots[i];
    const auto ireal = static_cast<int32_t>(batch.first + int64_t(i));
    // A realisation that ended the run did so before its solve, so no event
    // of its own comes before its error.
    if (slot.error) std::rethrow_exception(slot.error);
    SolveResult solve = slot.solve;
    RateInterval& interval = end_.interval;
    const RateInterval before = interval;
    if (SameBits(slot.r1_in, interval.r1) &&
        SameBits(slot.r2_in, interval.r2)) {
      interval = {slot.r1_out, slot.r2_out};
    } else {
      CashFlow block1;
      std::copy(outcomes_.column(ireal),
                outcomes_.column(ireal) + kCashFlowYears, block1.cf.begin());
      block1.nyear = slot.nyear;
      solve = SolveRateOfReturn(block1, interval.r1, interval.r2, model_.acc,
                                settings_.audit);
    }
    float irr = solve.irr;
    if (solve.not_feasible && settings_.keep_going) {
      if (solve.wrong_argument) events_.WrongArgument(ireal);
      interval = before;
      irr = kNoRate;
      ++end_.no_rate;
    } else if (!PlaySolveEvents(solve, ireal, events_)) {
      end_.feasible = false;
      end_.stopped_at = ireal;
      return false;
    }
    outcomes_.irr(ireal) = irr;
    if (irr != kNoRate) {
      if (irr <= outcomes_.irrmin) outcomes_.irrmin = irr;
      if (irr >= outcomes_.irrmax) outcomes_.irrmax = irr;
    }
    end_.completed = ireal;
    end_.last = slot.last;
    end_.nyear = slot.nyear;
    if (log_ != nullptr) Keep(slot);
  }
  events_.Progress(end_.completed, model_.nreal);
  return true;
}

void Pipeline::Keep(const Slot& slot) {
  if (log_->keep_schedule) {
    log_->tcom.push_back(slot.last.tcom);
    log_->nmakeup.push_back(slot.last.nmakeup);
    log_->nyear.push_back(static_cast<uint8_t>(slot.nyear));
  }
  if (log_->keep_quantities) {
    for (int q = 0; q < kQuantityCount; ++q) {
      log_->quantities[q].push_back(slot.drawn[q]);
    }
  }
  if (log_->keep_drivers) {
    for (int d = 0; d < kDriverCount; ++d) {
      log_->drivers[d].push_back(slot.drivers[d]);
    }
  }
  for (int q = 0; q < kQuantityCount; ++q) {
    log_->impossible[q] += (slot.impossible >> q) & 1;
  }
  if (log_->keep_deviates) {
    log_->deviates.push_back(static_cast<uint32_t>(slot.count));
  }
  if (log_->keep_metrics) {
    log_->npv.push_back(slot.metrics.npv);
    log_->levelised_cost.push_back(slot.metrics.levelised_cost);
    log_->payback.push_back(slot.metrics.payback);
    log_->discounted_payback.push_back(slot.metrics.discounted_payback);
    log_->energy_mwh.push_back(slot.metrics.energy_mwh);
  }
}

Pipeline::Task Pipeline::Pick(bool caller, int64_t& seq) {
  if (caller && committed_ < drawn_ && At(committed_).stage == Stage::kBuilt) {
    seq = committed_;
    return Task::kCommit;
  }
  auto build = [&] {
    for (int64_t s = committed_; s < drawn_; ++s) {
      if (At(s).stage == Stage::kDrawn) {
        seq = s;
        return true;
      }
    }
    return false;
  };
  auto draw = [&] {
    if (drawing_ || all_drawn_ ||
        drawn_ - committed_ >= static_cast<int64_t>(ring_.size())) {
      return false;
    }
    seq = drawn_;
    return true;
  };
  if (caller) {
    if (build()) return Task::kBuild;
    if (draw()) return Task::kDraw;
  } else {
    if (draw()) return Task::kDraw;
    if (build()) return Task::kBuild;
  }
  return Task::kNone;
}

void Pipeline::Perform(Task task, int64_t seq,
                       std::unique_lock<std::mutex>& lock) {
  Batch& batch = At(seq);
  switch (task) {
    case Task::kNone:
      return;
    case Task::kDraw: {
      drawing_ = true;
      ++drawn_;
      batch.stage = Stage::kDrawing;
      lock.unlock();
      Draw(batch);
      lock.lock();
      batch.stage = Stage::kDrawn;
      drawing_ = false;
      all_drawn_ = next_realisation_ > model_.nreal;
      break;
    }
    case Task::kBuild: {
      batch.stage = Stage::kBuilding;
      float r1 = r1_;
      float r2 = r2_;
      lock.unlock();
      Build(batch, r1, r2);
      lock.lock();
      batch.stage = Stage::kBuilt;
      break;
    }
    case Task::kCommit: {
      lock.unlock();
      bool go_on = Commit(batch);
      lock.lock();
      batch.stage = Stage::kFree;
      ++committed_;
      r1_ = end_.interval.r1;
      r2_ = end_.interval.r2;
      if (!go_on) ended_ = true;
      break;
    }
  }
  changed_.notify_all();
}

void Pipeline::Work(bool caller) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!Finished()) {
    int64_t seq = 0;
    Task task = Pick(caller, seq);
    if (task == Task::kNone) {
      changed_.wait(lock);
      continue;
    }
    try {
      Perform(task, seq, lock);
    } catch (...) {
      // Ends the run: an error of the model or of the events, or a fault.
      if (!lock.owns_lock()) lock.lock();
      if (failure_ == nullptr) failure_ = std::current_exception();
    }
  }
  // Whoever leaves first wakes the others to see that the run is over.
  changed_.notify_all();
}

RunEnd Pipeline::Run() {
  std::vector<std::thread> workers;
  try {
    workers.reserve(static_cast<size_t>(settings_.threads - 1));
    for (int t = 1; t < settings_.threads; ++t) {
      workers.emplace_back([this] { Work(/*caller=*/false); });
    }
  } catch (...) {
    // A thread the system refuses (or no room to note it) ends the run;
    // the threads already started see that and leave before it goes on.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
    }
    changed_.notify_all();
    for (std::thread& worker : workers) worker.join();
    throw;
  }
  Work(/*caller=*/true);
  for (std::thread& worker : workers) worker.join();
  if (failure_ != nullptr) std::rethrow_exception(failure_);
  return end_;
}

}  // namespace

bool PlaySolveEvents(const SolveResult& solve, int32_t ireal,
                     RunEvents& events) {
  if (solve.wrong_argument) events.WrongArgument(ireal);
  if (solve.not_feasible) {
    events.NotFeasible(ireal);
    return false;
  }
  if (solve.too_many_bisections) events.TooManyBisections(ireal);
  return true;
}

RunEnd RunRealisations(const Project& project, const WellField& field,
                       NormalSource& stream, Outcomes& outcomes,
                       RunEvents& events, const RunSettings& settings,
                       RealisationLog* log) {
  outcomes.irrmin = 10000.0f;
  outcomes.irrmax = -10000.0f;
  if (project.nreal <= 0) return {};
  if (log != nullptr) {
    // Room for every realisation at once: a growing vector would hold up
    // to twice that while it moves.
    auto n = static_cast<size_t>(project.nreal);
    if (log->keep_schedule) {
      log->tcom.reserve(n);
      log->nmakeup.reserve(n);
      log->nyear.reserve(n);
    }
    if (log->keep_quantities) {
      for (std::vector<float>& values : log->quantities) values.reserve(n);
    }
    if (log->keep_drivers) {
      for (std::vector<float>& values : log->drivers) values.reserve(n);
    }
    if (log->keep_deviates) log->deviates.reserve(n);
    if (log->keep_metrics) {
      for (std::vector<double>* values :
           {&log->npv, &log->levelised_cost, &log->payback,
            &log->discounted_payback, &log->energy_mwh}) {
        values->reserve(n);
      }
    }
  }
  Pipeline pipeline(project, field, stream, outcomes, events, settings, log);
  return pipeline.Run();
}

int DefaultThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count >= 1 ? count : 1;
}

}  // namespace kestrune
