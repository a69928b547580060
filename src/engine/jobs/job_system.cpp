#include "engine/jobs/job_system.hpp"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dh::jobs {

namespace detail {
struct JobNode {
  std::function<void()> work;
  std::mutex mutex;
  std::vector<std::shared_ptr<JobNode>> successors;  // guarded by mutex
  // Unfinished dependencies, plus one held by the scheduler until every edge is in place.
  std::atomic<int> pending{1};
  std::atomic<bool> done{false};
  // A failure of this job or of one it depends on; a job whose dependency failed does not run.
  std::exception_ptr error;
};
}  // namespace detail

using detail::JobNode;

bool JobHandle::isDone() const {
  return !node_ || node_->done.load(std::memory_order_acquire);
}

struct JobSystem::Impl {
  int workers;
  tbb::task_arena arena;
  tbb::task_group group;

  explicit Impl(int count) : workers(count), arena(count) {}

  void submit(std::shared_ptr<JobNode> node) {
    arena.execute([&] { group.run([this, node = std::move(node)] { run(node); }); });
  }

  void run(const std::shared_ptr<JobNode>& node) {
    if (!node->error) {
      try {
        node->work();
      } catch (...) {
        node->error = std::current_exception();
      }
    }
    node->work = nullptr;  // frees what the job captured as soon as it is over
    finish(node);
  }

  void finish(const std::shared_ptr<JobNode>& node) {
    std::vector<std::shared_ptr<JobNode>> next;
    {
      std::lock_guard lock(node->mutex);
      node->done.store(true, std::memory_order_release);
      next.swap(node->successors);
    }
    for (auto& successor : next) {
      if (node->error) {
        std::lock_guard lock(successor->mutex);
        if (!successor->error) successor->error = node->error;
      }
      release(std::move(successor));
    }
  }

  void release(std::shared_ptr<JobNode> node) {
    if (node->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) submit(std::move(node));
  }
};

JobSystem::JobSystem(int workerCount) {
  if (workerCount < 0) throw std::invalid_argument("job system: worker count must not be negative");
  int count = workerCount == 0 ? tbb::info::default_concurrency() : workerCount;
  impl_ = std::make_unique<Impl>(count);
  impl_->arena.initialize();
}

JobSystem::~JobSystem() {
  // Jobs refer to memory of their owners; none may outlive the system.
  impl_->arena.execute([&] { impl_->group.wait(); });
}

int JobSystem::workerCount() const {
  return impl_->workers;
}

JobHandle JobSystem::schedule(std::function<void()> work, std::span<const JobHandle> dependsOn) {
  if (!work) throw std::invalid_argument("job system: empty job");
  auto node = std::make_shared<JobNode>();
  node->work = std::move(work);
  for (const JobHandle& dependency : dependsOn) {
    const auto& dep = dependency.node_;
    if (!dep) continue;
    std::lock_guard lock(dep->mutex);
    if (!dep->done.load(std::memory_order_acquire)) {
      node->pending.fetch_add(1, std::memory_order_relaxed);
      dep->successors.push_back(node);
    } else if (dep->error && !node->error) {
      node->error = dep->error;
    }
  }
  impl_->release(node);
  return JobHandle(std::move(node));
}

JobHandle JobSystem::schedule(std::function<void()> work, std::initializer_list<JobHandle> dependsOn) {
  return schedule(std::move(work), std::span<const JobHandle>(dependsOn.begin(), dependsOn.size()));
}

JobHandle JobSystem::scheduleParallelFor(int count, int chunkSize, RangeBody body,
                                         std::span<const JobHandle> dependsOn) {
  if (!body) throw std::invalid_argument("job system: empty parallel body");
  return schedule([this, count, chunkSize, body = std::move(body)] { parallelFor(count, chunkSize, body); },
                  dependsOn);
}

JobHandle JobSystem::scheduleParallelFor(int count, int chunkSize, RangeBody body,
                                         std::initializer_list<JobHandle> dependsOn) {
  return scheduleParallelFor(count, chunkSize, std::move(body),
                             std::span<const JobHandle>(dependsOn.begin(), dependsOn.size()));
}

JobHandle JobSystem::combine(std::span<const JobHandle> handles) {
  return schedule([] {}, handles);
}

JobHandle JobSystem::combine(std::initializer_list<JobHandle> handles) {
  return combine(std::span<const JobHandle>(handles.begin(), handles.size()));
}

void JobSystem::wait(const JobHandle& handle) {
  if (!handle.node_) return;
  if (!handle.isDone()) impl_->arena.execute([&] { impl_->group.wait(); });
  if (handle.node_->error) std::rethrow_exception(handle.node_->error);
}

void JobSystem::waitAll() {
  impl_->arena.execute([&] { impl_->group.wait(); });
}

void JobSystem::parallelFor(int count, int chunkSize, const RangeBody& body) {
  if (count <= 0) return;
  int chunk = std::max(1, chunkSize);
  // simple_partitioner keeps every chunk at most `chunk` items, whatever the worker count.
  impl_->arena.execute([&] {
    tbb::parallel_for(
        tbb::blocked_range<int>(0, count, static_cast<std::size_t>(chunk)),
        [&](const tbb::blocked_range<int>& range) { body(range.begin(), range.end()); },
        tbb::simple_partitioner());
  });
}

}  // namespace dh::jobs
