#pragma once
// A move-only callable kept inside the object: a job's body is stored without a heap block, so a
// frame that schedules the same jobs again allocates nothing. A body that captures more than the
// capacity does not compile; capture a pointer to its state instead.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace dh::jobs {

namespace detail {
template <class D>
inline constexpr bool isStdFunction = false;
template <class S>
inline constexpr bool isStdFunction<std::function<S>> = true;
}  // namespace detail

template <class Signature, std::size_t Capacity>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): as std::function

  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> && std::is_invocable_r_v<R, F&, Args...>)
      InlineFunction(F&& f) {  // NOLINT(google-explicit-constructor): takes any callable, as std::function
    using D = std::decay_t<F>;
    static_assert(sizeof(D) <= Capacity, "the job body captures too much: capture a pointer to its state");
    static_assert(alignof(D) <= alignof(std::max_align_t));
    static_assert(std::is_nothrow_move_constructible_v<D>);
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || detail::isStdFunction<D>) {
      if (!f) return;  // an empty std::function or null pointer stays empty
    }
    ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
    ops_ = &opsFor<D>;
  }

  InlineFunction(InlineFunction&& other) noexcept { takeFrom(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      reset();
      takeFrom(other);
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { reset(); }

  explicit operator bool() const { return ops_ != nullptr; }

  R operator()(Args... args) const { return ops_->invoke(storage_, std::forward<Args>(args)...); }

 private:
  struct Ops {
    R (*invoke)(void*, Args&&...);
    void (*moveTo)(void* from, void* to) noexcept;  // move-constructs at `to` and ends `from`
    void (*destroy)(void*) noexcept;
  };

  template <class D>
  static constexpr Ops opsFor{
      [](void* p, Args&&... args) -> R {
        return std::invoke(*static_cast<D*>(p), std::forward<Args>(args)...);
      },
      [](void* from, void* to) noexcept {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
      },
      [](void* p) noexcept { static_cast<D*>(p)->~D(); },
  };

  void takeFrom(InlineFunction& other) noexcept {
    if (other.ops_ == nullptr) return;
    other.ops_->moveTo(other.storage_, storage_);
    ops_ = other.ops_;
    other.ops_ = nullptr;
  }
  void reset() noexcept {
    if (ops_ == nullptr) return;
    const Ops* ops = ops_;
    ops_ = nullptr;
    ops->destroy(storage_);
  }

  alignas(std::max_align_t) mutable unsigned char storage_[Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace dh::jobs
