/*
 * Runs submitted jobs one at a time on a single worker thread while each submitter blocks in
 * Submit until its job ends, times out or the queue stops. A shared Ticket is pushed onto
 * waiting_; Work pops the front ticket, runs it outside the lock with the ticket's stop token,
 * then records the result. Each state change is made under mutex_ and followed by notify_all on
 * changed_, so both sides re-check their predicates.
 */
#include "server/run_queue.h"

#include <exception>
#include <stdexcept>

namespace kestrune::server {

// Shared between submitter and worker, so either side can drop it first. State moves from waiting
// to running to finished, or from waiting to given up.
struct RunQueue::Ticket {
  Run run;
  std::stop_source stop;
  enum class State {
    kWaiting,
    kRunning,
    kFinished,
    kGivenUp
  } state = State::kWaiting;
  bool failed = false;
  std::string failure;
};

RunQueue::RunQueue(Limits limits)
    : limits_(limits), worker_([this](std::stop_token stop) { Work(stop); }) {}

// Stop first, so blocked submitters return, then stop and join the worker.
RunQueue::~RunQueue() {
  Stop();
  worker_.request_stop();
  worker_.join();
}

void RunQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& ticket : waiting_) ticket->state = Ticket::State::kGivenUp;
    waiting_.clear();
    if (running_) running_->stop.request_stop();
  }
  changed_.notify_all();
}

int RunQueue::Waiting() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(waiting_.size());
}

RunQueue::Outcome RunQueue::Submit(Run run, std::string* failure) {
  using State = Ticket::State;
  auto ticket = std::make_shared<Ticket>();
  ticket->run = std::move(run);
  std::unique_lock lock(mutex_);
  // Refused without waiting once the queue is stopping or has max_waiting tickets queued.
  if (stopping_) return Outcome::kStopped;
  if (static_cast<int>(waiting_.size()) >= limits_.max_waiting) {
    return Outcome::kBusy;
  }
  waiting_.push_back(ticket);
  changed_.notify_all();

  const auto wait_end = std::chrono::steady_clock::now() + limits_.wait;
  changed_.wait_until(lock, wait_end, [&] {
    return ticket->state != State::kWaiting || stopping_;
  });
  if (ticket->state == State::kWaiting) {
    // Not started in time, or the queue is going: give the place up.
    std::erase(waiting_, ticket);
    ticket->state = State::kGivenUp;
    return stopping_ ? Outcome::kStopped : Outcome::kBusy;
  }
  // Stop marked this ticket given up while it waited.
  if (ticket->state == State::kGivenUp) return Outcome::kStopped;

  const auto run_end = std::chrono::steady_clock::now() + limits_.run;
  changed_.wait_until(lock, run_end, [&] {
    return ticket->state == State::kFinished || stopping_;
  });
  // The run continues on the worker until it honours the stop token; the submitter returns at
  // once.
  if (ticket->state != State::kFinished) {
    ticket->stop.request_stop();
    return stopping_ ? Outcome::kStopped : Outcome::kTimedOut;
  }
  if (ticket->failed) {
    if (failure != nullptr) *failure = ticket->failure;
    return Outcome::kFailed;
  }
  return Outcome::kDone;
}

void RunQueue::Work(std::stop_token stop) {
  using State = Ticket::State;
  for (;;) {
    std::shared_ptr<Ticket> ticket;
    {
      std::unique_lock lock(mutex_);
      // The wait also returns on a stop request, hence the check that follows.
      changed_.wait(lock, stop, [&] { return !waiting_.empty(); });
      if (stop.stop_requested() || stopping_) return;
      ticket = waiting_.front();
      waiting_.pop_front();
      ticket->state = State::kRunning;
      running_ = ticket;
    }
    changed_.notify_all();
    bool failed = false;
    std::string failure;
    // Exceptions are caught and recorded, so a failing run never ends the worker thread.
    try {
      ticket->run(ticket->stop.get_token());
    } catch (const std::exception& e) {
      failed = true;
      failure = e.what();
    } catch (...) {
      failed = true;
      failure = "an exception of an unknown type";
    }
    {
      std::lock_guard lock(mutex_);
      ticket->failed = failed;
      ticket->failure = std::move(failure);
      ticket->state = State::kFinished;
      running_.reset();
    }
    changed_.notify_all();
  }
}

}  // namespace kestrune::server
