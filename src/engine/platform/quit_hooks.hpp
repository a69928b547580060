#pragma once
// Work that must run once when the game stops (saving the bank's quit time, the delivery bots, the
// store's last commit). Hooks run in the order they were added; a hook that throws is logged and the
// others still run, so one faulty saver cannot lose the rest of the progress.
#include <functional>
#include <string>
#include <vector>

namespace dh::platform {

class QuitHooks {
 public:
  void add(std::string name, std::function<void()> hook);
  // Runs every hook once; later calls do nothing until a hook is added again.
  void run();
  [[nodiscard]] std::size_t size() const { return hooks_.size(); }

 private:
  struct Hook {
    std::string name;
    std::function<void()> run;
  };
  std::vector<Hook> hooks_;
};

// The process's hooks (the play loop runs them on window close, Escape or a signal).
QuitHooks& quitHooks();

}  // namespace dh::platform
