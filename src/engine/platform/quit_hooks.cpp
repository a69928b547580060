/*
 * Keeps named callbacks in one process-wide list and runs them in order, logging a std::exception
 * and going on.
 */
#include "engine/platform/quit_hooks.hpp"

#include <exception>

#include "engine/core/log.hpp"

namespace dh::platform {

void QuitHooks::add(std::string name, std::function<void()> hook) {
  hooks_.push_back({std::move(name), std::move(hook)});
}

void QuitHooks::run() {
  // The list is emptied first, so a hook may call add() without disturbing this loop.
  std::vector<Hook> hooks;
  hooks.swap(hooks_);
  for (Hook& hook : hooks) {
    try {
      hook.run();
    } catch (const std::exception& e) {
      log::error("quit hook '{}' failed: {}", hook.name, e.what());
    }
  }
}

QuitHooks& quitHooks() {
  static QuitHooks hooks;
  return hooks;
}

}  // namespace dh::platform
