#pragma once
// Worker threads for the few jobs that run off the main thread (the fish movement and its cast
// batches). Jobs form a small dependency graph: a job starts once every job it depends on is done.
// The main thread is the only one that schedules; it collects the work with wait().
// Scheduling allocates nothing once the system has run a frame's jobs: a job's record comes from a
// pool of the system and its body is kept inside it (see InlineFunction for how much it may capture).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "engine/jobs/inline_function.hpp"

namespace dh::jobs {

namespace detail {
struct JobNode;
}

// Refers to scheduled work; an empty handle counts as done. Copies refer to the same work.
class JobHandle {
 public:
  JobHandle() = default;
  [[nodiscard]] bool isDone() const;
  [[nodiscard]] bool empty() const { return !node_; }

 private:
  friend class JobSystem;
  explicit JobHandle(std::shared_ptr<detail::JobNode> node) : node_(std::move(node)) {}
  std::shared_ptr<detail::JobNode> node_;
};

// The most a job's body may capture, in bytes: a dozen pointers or spans.
inline constexpr std::size_t kJobCaptureBytes = 96;

// The body of a single job.
using Work = InlineFunction<void(), kJobCaptureBytes>;
// A body over the items [begin, end) of a parallel job. Items of one chunk run in order on one thread.
using RangeBody = InlineFunction<void(int begin, int end), kJobCaptureBytes>;

class JobSystem {
 public:
  // workerCount counts every thread that runs jobs, the waiting main thread included; 0 takes one per
  // hardware thread. With 1 nothing runs in the background: the work runs inside wait(), in
  // dependency order, on the calling thread.
  explicit JobSystem(int workerCount = 0);
  ~JobSystem();
  JobSystem(const JobSystem&) = delete;
  JobSystem& operator=(const JobSystem&) = delete;

  [[nodiscard]] int workerCount() const;

  // One job that runs `work` once after every handle in dependsOn is done.
  JobHandle schedule(Work work, std::span<const JobHandle> dependsOn = {});
  JobHandle schedule(Work work, std::initializer_list<JobHandle> dependsOn);

  // One job over the items 0 .. count-1 in chunks of at most chunkSize items (at least 1), spread
  // over the workers, after every handle in dependsOn is done.
  JobHandle scheduleParallelFor(int count, int chunkSize, RangeBody body,
                                std::span<const JobHandle> dependsOn = {});
  JobHandle scheduleParallelFor(int count, int chunkSize, RangeBody body,
                                std::initializer_list<JobHandle> dependsOn);

  // A handle that is done when all of the given ones are.
  JobHandle combine(std::span<const JobHandle> handles);
  JobHandle combine(std::initializer_list<JobHandle> handles);

  // Blocks until the handle's work is done, helping to run the scheduled work meanwhile. It may also
  // finish other scheduled jobs on the way. An exception thrown by a job is rethrown here.
  void wait(const JobHandle& handle);
  // Blocks until every scheduled job is done.
  void waitAll();

  // Runs body over 0 .. count-1 in chunks on the workers and returns when all are done.
  void parallelFor(int count, int chunkSize, const RangeBody& body);

 private:
  struct Impl;
  JobHandle add(Work work, RangeBody range, int count, int chunkSize, std::span<const JobHandle> dependsOn);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dh::jobs
