/*
 * Runs small graphs of jobs through a JobSystem and checks what a caller sees through the handles:
 * order, chunking, failure, release of captures and handles kept for long. The parameterised tests
 * run with worker counts 1 and 4, so the same rules are tried with the waiting thread doing the
 * work and with several threads competing. Jobs capture test locals by reference, so the wait must
 * come before those locals leave scope.
 */
#include "engine/jobs/job_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using dh::jobs::JobHandle;
using dh::jobs::JobSystem;

class JobSystemWorkers : public ::testing::TestWithParam<int> {};

TEST_P(JobSystemWorkers, DependentJobsRunAfterWhatTheyDependOn) {
  JobSystem jobs(GetParam());
  for (int round = 0; round < 50; ++round) {
    std::mutex mutex;
    std::vector<char> order;
    auto note = [&](char c) {
      std::lock_guard lock(mutex);
      order.push_back(c);
    };
    JobHandle a = jobs.schedule([&] {
      // Holding a back lets b overtake it if the dependency were ignored; without the sleep, a
      // wrong order could go unnoticed by luck.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      note('a');
    });
    JobHandle b = jobs.schedule([&] { note('b'); }, {a});
    JobHandle d = jobs.schedule([&] { note('d'); });
    JobHandle c = jobs.schedule([&] { note('c'); }, {a, b, d});
    jobs.wait(c);
    ASSERT_TRUE(a.isDone() && b.isDone() && c.isDone() && d.isDone());
    ASSERT_EQ(order.size(), 4u);
    auto at = [&](char ch) { return std::find(order.begin(), order.end(), ch) - order.begin(); };
    // Only a before b and c last are fixed. d depends on nothing, so a b d c, a d b c and d a b c
    // are all right.
    EXPECT_LT(at('a'), at('b'));
    EXPECT_EQ(at('c'), 3);
  }
}

TEST_P(JobSystemWorkers, ParallelForVisitsEveryItemOnceInChunksOfAtMostTheChunkSize) {
  JobSystem jobs(GetParam());
  // 0 must still give a handle that can be waited on, 7 is less than one chunk, 512 is 32 full
  // chunks and 1000 leaves 8 items after 62 chunks.
  for (int count : {0, 1, 7, 512, 1000}) {
    std::vector<std::atomic<int>> visits(static_cast<std::size_t>(count));
    std::atomic<int> largestChunk{0};
    JobHandle h = jobs.scheduleParallelFor(count, 16, [&](int begin, int end) {
      int size = end - begin;
      int seen = largestChunk.load();
      // A failed exchange reloads seen, so the loop stops once another chunk has stored a maximum
      // at least as large.
      while (size > seen && !largestChunk.compare_exchange_weak(seen, size)) {
      }
      for (int i = begin; i < end; ++i) visits[static_cast<std::size_t>(i)]++;
    });
    jobs.wait(h);
    for (int i = 0; i < count; ++i) ASSERT_EQ(visits[static_cast<std::size_t>(i)].load(), 1) << i;
    EXPECT_LE(largestChunk.load(), 16);
  }
}

TEST_P(JobSystemWorkers, AFailingJobIsReportedAtWaitAndItsDependentsDoNotRun) {
  JobSystem jobs(GetParam());
  std::atomic<bool> ranAfter{false};
  JobHandle bad = jobs.schedule([] { throw std::runtime_error("broken job"); });
  JobHandle after = jobs.schedule([&] { ranAfter = true; }, {bad});
  // The error comes from bad and reaches after through the dependency. Waiting on bad below throws
  // again, so one wait does not use the error up.
  EXPECT_THROW(jobs.wait(after), std::runtime_error);
  EXPECT_FALSE(ranAfter.load());
  EXPECT_THROW(jobs.wait(bad), std::runtime_error);
  // The system stays usable.
  std::atomic<int> ran{0};
  jobs.wait(jobs.schedule([&] { ran++; }));
  EXPECT_EQ(ran.load(), 1);
}

TEST_P(JobSystemWorkers, CombinedHandleIsDoneWhenAllAre) {
  JobSystem jobs(GetParam());
  std::atomic<int> ran{0};
  std::vector<JobHandle> handles;
  for (int i = 0; i < 10; ++i) handles.push_back(jobs.schedule([&] { ran++; }));
  JobHandle all = jobs.combine(handles);
  jobs.wait(all);
  EXPECT_EQ(ran.load(), 10);
  EXPECT_TRUE(JobHandle().isDone());
  jobs.wait(JobHandle());  // an empty handle is done at once
}

TEST_P(JobSystemWorkers, AJobWithManyDependentsStartsEveryOne) {
  // More dependents than a job keeps in place: the rest must start too.
  JobSystem jobs(GetParam());
  std::atomic<bool> firstDone{false};
  std::atomic<int> ranAfter{0};
  JobHandle first = jobs.schedule([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    firstDone = true;
  });
  std::vector<JobHandle> dependents;
  for (int i = 0; i < 9; ++i) {
    dependents.push_back(jobs.schedule(
        [&] {
          // Counting only when firstDone is set makes the final 9 prove two things: all dependents
          // ran, and none ran early.
          if (firstDone.load()) ranAfter++;
        },
        {first}));
  }
  jobs.wait(jobs.combine(dependents));
  EXPECT_EQ(ranAfter.load(), 9);
}

TEST_P(JobSystemWorkers, AHandleKeptOverLaterFramesStillReportsItsOwnJob) {
  // Finished records are reused for later jobs; one a handle still refers to must not be.
  JobSystem jobs(GetParam());
  JobHandle bad = jobs.schedule([] { throw std::runtime_error("broken job"); });
  EXPECT_THROW(jobs.wait(bad), std::runtime_error);
  std::vector<int> items(64, 0);
  for (int frame = 0; frame < 50; ++frame) {
    JobHandle fill = jobs.scheduleParallelFor(64, 8, [&items](int begin, int end) {
      // A plain int suffices here: chunks of one loop do not overlap, and the wait ends each frame
      // before the next begins.
      for (int i = begin; i < end; ++i) ++items[static_cast<std::size_t>(i)];
    });
    jobs.wait(jobs.schedule([] {}, {fill}));
  }
  EXPECT_TRUE(bad.isDone());
  EXPECT_THROW(jobs.wait(bad), std::runtime_error);
  EXPECT_TRUE(std::all_of(items.begin(), items.end(), [](int n) { return n == 50; }));
}

TEST_P(JobSystemWorkers, WhatAJobCapturedIsReleasedWhenItIsOverEvenIfItNeverRan) {
  JobSystem jobs(GetParam());
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  JobHandle bad = jobs.schedule([] { throw std::runtime_error("broken job"); });
  // Moving the token in leaves the closure as its sole owner, so watch expires just when the body
  // is destroyed.
  JobHandle skipped = jobs.scheduleParallelFor(4, 1, [kept = std::move(token)](int, int) { ++*kept; }, {bad});
  EXPECT_THROW(jobs.wait(skipped), std::runtime_error);
  jobs.waitAll();
  EXPECT_TRUE(watch.expired()) << "the handle is still held, but the body is gone";
}

INSTANTIATE_TEST_SUITE_P(WorkerCounts, JobSystemWorkers, ::testing::Values(1, 4));

TEST(JobSystem, WithOneWorkerTheWorkRunsInsideWaitOnTheCallingThread) {
  JobSystem jobs(1);
  std::atomic<bool> ran{false};
  std::thread::id runner;
  JobHandle h = jobs.schedule([&] {
    runner = std::this_thread::get_id();
    ran = true;
  });
  // Time enough for a background thread to pick the job up, if there were one.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(ran.load());
  jobs.wait(h);
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(runner, std::this_thread::get_id());
}

TEST(JobSystem, RejectsANegativeWorkerCount) {
  EXPECT_THROW(JobSystem(-1), std::invalid_argument);
}

}  // namespace
