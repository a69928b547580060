#include "engine/jobs/job_system.hpp"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dh::jobs {

namespace detail {

// The jobs that wait for one job. A job rarely has more than a few; those are kept in place and
// only a longer list takes heap memory.
class Successors {
 public:
  void add(std::shared_ptr<JobNode> node) {
    if (count_ < inline_.size())
      inline_[count_++] = std::move(node);
    else
      more_.push_back(std::move(node));
  }
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < count_; ++i) f(inline_[i]);
    for (const auto& node : more_) f(node);
  }
  void clear() {
    for (std::size_t i = 0; i < count_; ++i) inline_[i].reset();
    count_ = 0;
    more_.clear();
  }

 private:
  std::array<std::shared_ptr<JobNode>, 4> inline_;
  std::size_t count_ = 0;
  std::vector<std::shared_ptr<JobNode>> more_;
};

struct JobNode {
  Work work;        // a single job, or
  RangeBody range;  // a parallel job over count items in chunks
  int count = 0;
  int chunkSize = 1;
  std::mutex mutex;
  Successors successors;  // guarded by mutex until done
  // Unfinished dependencies, plus one held by the scheduler until every edge is in place.
  std::atomic<int> pending{1};
  std::atomic<bool> done{false};
  // A failure of this job or of one it depends on; a job whose dependency failed does not run.
  std::exception_ptr error;
};

// The memory of finished job records, for the next ones. Whichever thread lets go of a record last
// gives its block back, so the pool is locked; the records of one system all have one size.
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool() {
    for (void* block : free_) ::operator delete(block);
  }

  void* take(std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      if (blockBytes_ == 0) blockBytes_ = bytes;
      if (bytes == blockBytes_ && !free_.empty()) {
        void* block = free_.back();
        free_.pop_back();
        return block;
      }
    }
    return ::operator new(bytes);
  }
  void give(void* block, std::size_t bytes) noexcept {
    {
      std::lock_guard lock(mutex_);
      if (bytes == blockBytes_) {
        try {
          free_.push_back(block);
          return;
        } catch (...) {  // no room to keep it: let it go
        }
      }
    }
    ::operator delete(block);
  }

 private:
  std::mutex mutex_;
  std::size_t blockBytes_ = 0;
  std::vector<void*> free_;
};

// Gives allocate_shared the pool's blocks. Each record's control block holds a copy, so the pool
// lives as long as the last handle, even past its system.
template <class T>
struct PoolAllocator {
  using value_type = T;
  std::shared_ptr<NodePool> pool;

  explicit PoolAllocator(std::shared_ptr<NodePool> p) : pool(std::move(p)) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& other) : pool(other.pool) {}  // NOLINT: rebinding

  T* allocate(std::size_t n) { return static_cast<T*>(pool->take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { pool->give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>& other) const {
    return pool == other.pool;
  }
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
  std::shared_ptr<detail::NodePool> pool = std::make_shared<detail::NodePool>();

  explicit Impl(int count) : workers(count), arena(count) {}

  void submit(std::shared_ptr<JobNode> node) {
    arena.execute([&] { group.run([this, node = std::move(node)] { run(node); }); });
  }

  void run(const std::shared_ptr<JobNode>& node) {
    if (!node->error) {
      try {
        if (node->range)
          runParallel(node->count, node->chunkSize, node->range);
        else
          node->work();
      } catch (...) {
        node->error = std::current_exception();
      }
    }
    // Frees what the job captured as soon as it is over.
    node->work = nullptr;
    node->range = nullptr;
    finish(node);
  }

  void runParallel(int count, int chunkSize, const RangeBody& body) {
    if (count <= 0) return;
    int chunk = std::max(1, chunkSize);
    // simple_partitioner keeps every chunk at most `chunk` items, whatever the worker count.
    arena.execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<int>(0, count, static_cast<std::size_t>(chunk)),
          [&](const tbb::blocked_range<int>& range) { body(range.begin(), range.end()); },
          tbb::simple_partitioner());
    });
  }

  void finish(const std::shared_ptr<JobNode>& node) {
    {
      std::lock_guard lock(node->mutex);
      node->done.store(true, std::memory_order_release);
    }
    // Done: nobody adds a successor any more, so the list is this thread's now.
    node->successors.forEach([&](const std::shared_ptr<JobNode>& successor) {
      if (node->error) {
        std::lock_guard lock(successor->mutex);
        if (!successor->error) successor->error = node->error;
      }
      release(successor);
    });
    node->successors.clear();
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

JobHandle JobSystem::add(Work work, RangeBody range, int count, int chunkSize,
                         std::span<const JobHandle> dependsOn) {
  auto node = std::allocate_shared<JobNode>(detail::PoolAllocator<JobNode>(impl_->pool));
  node->work = std::move(work);
  node->range = std::move(range);
  node->count = count;
  node->chunkSize = chunkSize;
  for (const JobHandle& dependency : dependsOn) {
    const auto& dep = dependency.node_;
    if (!dep) continue;
    std::lock_guard lock(dep->mutex);
    if (!dep->done.load(std::memory_order_acquire)) {
      node->pending.fetch_add(1, std::memory_order_relaxed);
      dep->successors.add(node);
    } else if (dep->error && !node->error) {
      node->error = dep->error;
    }
  }
  impl_->release(node);
  return JobHandle(std::move(node));
}

JobHandle JobSystem::schedule(Work work, std::span<const JobHandle> dependsOn) {
  if (!work) throw std::invalid_argument("job system: empty job");
  return add(std::move(work), nullptr, 0, 1, dependsOn);
}

JobHandle JobSystem::schedule(Work work, std::initializer_list<JobHandle> dependsOn) {
  return schedule(std::move(work), std::span<const JobHandle>(dependsOn.begin(), dependsOn.size()));
}

JobHandle JobSystem::scheduleParallelFor(int count, int chunkSize, RangeBody body,
                                         std::span<const JobHandle> dependsOn) {
  if (!body) throw std::invalid_argument("job system: empty parallel body");
  return add(nullptr, std::move(body), count, chunkSize, dependsOn);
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
  impl_->runParallel(count, chunkSize, body);
}

}  // namespace dh::jobs
