#pragma once
// The fade overlay used while progress is reset: a widget group whose opacity fades over loadingTime.
#include "engine/scene/provider.hpp"
#include "engine/ui/canvas_group.hpp"

namespace dh::game {

struct LoadingWindowComponent {
  ui::CanvasGroup* loading = nullptr;  // its widget is the object shown or hidden
  float loadingTime = 0.5f;            // seconds of each fade
};

class LoadingWindowProvider : public Provider<LoadingWindowComponent> {};

}  // namespace dh::game
