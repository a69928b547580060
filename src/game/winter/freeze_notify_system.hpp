#pragma once
// The freezing warnings on the display: four for the freezing stages, three for how fast the cold
// fills the capacity. One is on screen at a time, each fires at most once per 5 s and not again until
// its condition has been false once.
#include <functional>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::ui {
struct CanvasGroup;
struct Text;
}  // namespace dh::ui

namespace dh {
class Material;
}

namespace dh::game {

class FreezeNotifySystem : public ecs::System {
 public:
  struct NotifyObject {
    std::string text;    // English, as the player reads it in English
    std::string phrase;  // the row it is translated by: text itself, or the stage warnings' format
    int stage = -1;      // the stage warnings' {0}; -1 for the others
    glm::vec4 color{1.0f};
    std::function<bool()> TriggerFunc;
    ui::Text* label = nullptr;
    ui::CanvasGroup* panelBlack = nullptr;
    Material* labelMaterial = nullptr;
    float remainingTime = 0.0f;
    bool flag = false;  // fired, and its condition has not turned false since
  };

  ~FreezeNotifySystem() override;
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  [[nodiscard]] const std::vector<NotifyObject>& warnings() const { return notifies_; }
  bool notifyShowed = false;  // a warning is on screen now

 private:
  void show(NotifyObject& notify);

  ecs::Filter boats_;
  std::vector<NotifyObject> notifies_;
};

}  // namespace dh::game
