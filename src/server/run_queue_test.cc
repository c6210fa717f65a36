/*
 * Tests RunQueue from outside: each test builds a queue with its own limits, calls Submit from
 * std::async threads that stand for requests, and checks the Outcome each returns. Occupy keeps
 * the worker busy with a run that lasts until a flag is set or its stop is requested, so a test
 * can fill the queue or let a wait lapse behind it; WaitFor is the loop such runs block in. State
 * a run may still touch after its request has returned (a latch, a promise) is held by shared_ptr.
 */
#include "server/run_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <latch>
#include <stdexcept>
#include <vector>

namespace kestrune::server {
namespace {

using namespace std::chrono_literals;
using Outcome = RunQueue::Outcome;

// Blocks until `stop` is requested or `open` is set.
void WaitFor(std::stop_token stop, std::atomic<bool>& open) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  while (!open && !stop.stop_requested()) {
    // Nothing ever notifies this condition variable: the stop token wakes the wait when stop is
    // requested, and the 1 ms timeout makes the loop poll `open`.
    cv.wait_for(lock, stop, 1ms, [&] { return open.load(); });
  }
}

// Submits a run that lasts until `open` is set or its stop is requested,
// and returns once it has started. (A queue with a short wait may give the
// run up before its worker takes it, on a busy machine: it is submitted
// again until it starts.)
std::future<Outcome> Occupy(RunQueue& queue, std::atomic<bool>& open) {
  // Shared with the run, so the latch outlives this frame for as long as the run holds it.
  auto started = std::make_shared<std::latch>(1);
  auto outcome = std::async(std::launch::async, [&queue, &open, started] {
    for (;;) {
      Outcome o = queue.Submit([&open, started](std::stop_token stop) {
        started->count_down();
        WaitFor(stop, open);
      });
      // kBusy means the run was never called, so no attempt but the last one counts the latch
      // down.
      if (o != Outcome::kBusy) return o;
    }
  });
  started->wait();
  return outcome;
}

TEST(RunQueue, OneRunAtATime) {
  // max_waiting 8 is more than the 5 requests that can wait behind a running one, so none is
  // refused as full.
  RunQueue queue({8, 60s, 60s});
  std::atomic<int> running = 0, most = 0, done = 0;
  std::vector<std::future<Outcome>> outcomes;
  for (int i = 0; i < 6; ++i) {
    outcomes.push_back(std::async(std::launch::async, [&] {
      return queue.Submit([&](std::stop_token) {
        // Keeps in `most` the largest number of runs seen at once: a failed compare_exchange_weak
        // reloads `seen`, and the loop ends once `most` is at least `now`.
        int now = ++running;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(2ms);
        --running;
        ++done;
      });
    }));
  }
  for (auto& o : outcomes) EXPECT_EQ(o.get(), Outcome::kDone);
  EXPECT_EQ(done, 6);
  EXPECT_EQ(most, 1);
}

TEST(RunQueue, ARunNotBegunWithinTheWaitIsGivenUp) {
  // A wait of 20 ms, so the request gives up while Occupy's run still holds the worker.
  RunQueue queue({1, 20ms, 60s});
  std::atomic<bool> open = false;
  auto first = Occupy(queue, open);
  std::atomic<bool> ran = false;
  EXPECT_EQ(queue.Submit([&](std::stop_token) { ran = true; }), Outcome::kBusy);
  // A run given up is taken out of the queue, not left to run later.
  EXPECT_EQ(queue.Waiting(), 0);
  open = true;
  EXPECT_EQ(first.get(), Outcome::kDone);
  EXPECT_FALSE(ran);
}

TEST(RunQueue, AFullQueueIsBusyAtOnce) {
  // max_waiting 1: the second request fills the queue.
  RunQueue queue({1, 60s, 60s});
  std::atomic<bool> open = false;
  auto first = Occupy(queue, open);
  auto second = std::async(
      std::launch::async, [&] { return queue.Submit([](std::stop_token) {}); });
  while (queue.Waiting() < 1) std::this_thread::yield();
  // kBusy without waiting the 60 s wait limit.
  EXPECT_EQ(queue.Submit([](std::stop_token) {}), Outcome::kBusy);
  open = true;
  EXPECT_EQ(first.get(), Outcome::kDone);
  EXPECT_EQ(second.get(), Outcome::kDone);
}

TEST(RunQueue, ARunOverItsTimeIsStopped) {
  RunQueue queue({4, 60s, 30ms});
  // Shared because the run is still going when Submit returns kTimedOut; `never` is never set, so
  // only the stop ends WaitFor.
  auto saw_stop = std::make_shared<std::promise<bool>>();
  std::future<bool> stopped = saw_stop->get_future();
  std::atomic<bool> never = false;
  EXPECT_EQ(queue.Submit([saw_stop, &never](std::stop_token stop) {
    WaitFor(stop, never);
    saw_stop->set_value(stop.stop_requested());
  }),
            Outcome::kTimedOut);
  // Waits for the run to notice its stop and report it.
  EXPECT_TRUE(stopped.get());
}

TEST(RunQueue, AnExceptionEndsTheRunNotTheQueue) {
  RunQueue queue({4, 60s, 60s});
  std::string failure;
  EXPECT_EQ(queue.Submit(
                [](std::stop_token) -> void {
                  throw std::runtime_error("disk on fire");
                },
                &failure),
            Outcome::kFailed);
  // The exception's text reaches `failure` unchanged.
  EXPECT_EQ(failure, "disk on fire");
  // The worker survived the throw and still takes runs.
  EXPECT_EQ(queue.Submit([](std::stop_token) {}), Outcome::kDone);
}

TEST(RunQueue, StoppingEndsTheWaitOfEveryRequest) {
  RunQueue queue({4, 60s, 60s});
  std::atomic<bool> open = false, asked_to_stop = false, finished = false;
  std::latch started(1);
  auto running = std::async(std::launch::async, [&] {
    return queue.Submit([&](std::stop_token stop) {
      started.count_down();
      // Ends only when the test lets it, after the requests have returned.
      while (!open) std::this_thread::yield();
      asked_to_stop = stop.stop_requested();
      finished = true;
    });
  });
  // Waits for the first run to be running, so the second request queues behind it.
  started.wait();
  std::atomic<bool> ran = false;
  auto waiting = std::async(std::launch::async, [&] {
    return queue.Submit([&](std::stop_token) { ran = true; });
  });
  queue.Stop();
  // Stop releases the running request although its run is still spinning.
  EXPECT_EQ(running.get(), Outcome::kStopped);
  EXPECT_EQ(waiting.get(), Outcome::kStopped);
  EXPECT_EQ(queue.Submit([&](std::stop_token) { ran = true; }),
            Outcome::kStopped);
  open = true;
  while (!finished) std::this_thread::yield();
  EXPECT_TRUE(asked_to_stop);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kestrune::server
