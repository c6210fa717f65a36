// One run at a time: the runs that requests ask for wait in a queue of
// bounded length, each is given a time limit, and the request that asked
// for a run waits no longer than the queue's wait and that limit.
//
// A run is a function given a stop token. The queue's one worker thread
// calls the runs in the order they came. A request whose run has not
// started within the wait limit gives it up (kBusy), as does one that finds
// the queue full; once the time limit of a started run has passed, its
// stop is requested and the request returns kTimedOut at once, whether or
// not the run has noticed yet (the worker stays busy until it does). So a
// run must own everything it touches: capture by value, or share
// ownership with the request.
//
// A run that throws ends as kFailed; the exception is kept for the
// server's own log and never handed to a client. The queue's destruction
// stops it (Stop) and waits for the running run to return.
#ifndef KESTRUNE_SERVER_RUN_QUEUE_H_
#define KESTRUNE_SERVER_RUN_QUEUE_H_

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace kestrune::server {

class RunQueue {
 public:
  using Run = std::function<void(std::stop_token)>;
  struct Limits {
    int max_waiting = 4;  // runs waiting besides the running one
    std::chrono::milliseconds wait{std::chrono::seconds(60)};
    std::chrono::milliseconds run{std::chrono::seconds(300)};
  };
  enum class Outcome { kDone, kBusy, kTimedOut, kFailed, kStopped };

  explicit RunQueue(Limits limits);
  ~RunQueue();
  RunQueue(const RunQueue&) = delete;
  RunQueue& operator=(const RunQueue&) = delete;

  // Queues `run` and waits for its outcome. With kFailed, `*failure` (if
  // given) gets the exception's text.
  Outcome Submit(Run run, std::string* failure = nullptr);

  // Refuses every run from now on and the ones waiting, asks the running
  // one to stop, and wakes every request waiting here (kStopped). A server
  // that stops calls it before it waits for its requests to end.
  void Stop();

  // The runs waiting now (not the running one).
  int Waiting();

 private:
  struct Ticket;
  void Work(std::stop_token stop);

  const Limits limits_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<std::shared_ptr<Ticket>> waiting_;
  std::shared_ptr<Ticket> running_;
  bool stopping_ = false;
  std::jthread worker_;  // last: it starts once the rest is built
};

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_RUN_QUEUE_H_
