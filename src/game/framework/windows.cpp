/*
 * Shows and hides window panels through their canvas groups, for two separate kinds of window.
 * Framework windows are polled once per update: plain ones follow their open and close events
 * directly, while modals pass through a first-in, first-out queue and carry
 * OpenedModalWindowMarker while on screen. Named windows have no system here and change only when
 * switchNamedWindows is called. Scene validation fills in missing canvas groups and closes
 * transparent panels before either path uses them.
 */
#include "game/framework/windows.hpp"

#include <algorithm>

#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/widget.hpp"

namespace dh::game {

namespace {
// Gives null when the object has no widget part or the part holds no widget, so callers must
// accept a window without a canvas group.
ui::CanvasGroup* ownCanvasGroup(SceneObject& self) {
  auto* w = self.part<WidgetPart>();
  return w != nullptr && w->widget() != nullptr ? w->widget()->canvasGroup() : nullptr;
}

// A scene can only set a panel's transparency: a window that starts transparent starts closed, so it
// neither takes clicks meant for the screen below nor counts as open.
void startClosedWhenTransparent(ui::CanvasGroup* group) {
  if (group != nullptr && group->alpha <= 0.0f) ui::CanvasGroupExtension::SetActive(*group, false);
}
}  // namespace

namespace framework {

void WindowSystem::onAwake() {
  ecs::World& w = world();
  windows_ = w.filter().with<WindowComponent>().without<ModalWindowComponent>().build();
  modals_ = w.filter().with<WindowComponent, ModalWindowComponent>().build();
  opened_ = w.filter().with<WindowComponent, OpenedModalWindowMarker>().build();
  denying_ = w.filter().with<DenyShowModalWindowsComponent>().build();
}

void WindowSystem::SetActive(ecs::World& world, ecs::Entity window, bool shown) {
  const WindowComponent& c = world.get<WindowComponent>(window);
  if (c.canvasGroup != nullptr) ui::CanvasGroupExtension::SetActive(*c.canvasGroup, shown);
}

// The marker is the record of which modal is on screen, so modals must be shown and hidden through
// here and not through SetActive alone. Showing also schedules the window's listed events for the
// next frame; hiding publishes nothing.
void WindowSystem::SetActiveFullScreen(ecs::World& world, ecs::Entity window, bool shown) {
  if (shown) {
    world.add<OpenedModalWindowMarker>(window);
    if (const auto* events = world.tryGet<EventsToPublishOnWindowShowComponent>(window))
      for (ecs::GlobalSignal* e : events->events)
        if (e != nullptr) e->nextFrame();
  } else {
    world.remove<OpenedModalWindowMarker>(window);
  }
  SetActive(world, window, shown);
}

// Shows at most one window. Entries that died or lost their WindowComponent while waiting are
// dropped, and the search goes on until a usable one is found or the queue is empty.
void WindowSystem::showNextQueued() {
  ecs::World& w = world();
  while (!openingQueue.empty()) {
    const ecs::Entity next = openingQueue.front();
    openingQueue.pop_front();
    if (!w.isAlive(next) || !w.has<WindowComponent>(next)) continue;
    SetActiveFullScreen(w, next, true);
    return;
  }
}

void WindowSystem::onUpdate(float /*deltaTime*/) {
  ecs::World& w = world();
  const auto published = [](const ecs::GlobalBase* g) { return g != nullptr && g->isPublished(); };
  // Open is tested first, so a window whose two events are published in the same frame ends up
  // shown.
  for (ecs::Entity e : windows_) {
    const WindowComponent& c = w.get<WindowComponent>(e);
    if (published(c.openEvent))
      SetActive(w, e, true);
    else if (published(c.closeEvent))
      SetActive(w, e, false);
  }

  if (!denying_.empty()) {
    // Held back: opened modals wait their turn, each once.
    wasDenied_ = true;
    // Only open events are looked at here. The return below skips the normal modal pass, so a
    // close event published during the denial has no effect on a modal.
    for (ecs::Entity e : modals_) {
      if (!published(w.get<WindowComponent>(e).openEvent)) continue;
      if (std::find(openingQueue.begin(), openingQueue.end(), e) == openingQueue.end())
        openingQueue.push_back(e);
    }
    return;
  }
  if (wasDenied_) {
    // The denial is over: the first waiting modal shows if none does.
    wasDenied_ = false;
    // A modal shown here gets its marker at once, so an open event handled by the loop below in
    // this same update already sees it and queues behind it.
    if (opened_.empty()) showNextQueued();
  }

  for (ecs::Entity e : modals_) {
    const WindowComponent& c = w.get<WindowComponent>(e);
    // The marker changes at once while the filter follows at the commit: ask the entity.
    ecs::Entity onScreen{};
    // Looked up again for each modal because earlier turns of the loop may have changed it: when A
    // and B open in one frame with nothing on screen, A is shown and B then finds A's marker and
    // queues.
    for (ecs::Entity o : modals_)
      if (!onScreen && w.has<OpenedModalWindowMarker>(o)) onScreen = o;
    if (published(c.openEvent)) {
      if (w.has<ForceCloseOthersModalsComponent>(e)) {
        // The modal pushed aside is not put in the queue, so it does not come back by itself.
        if (onScreen && onScreen != e) SetActiveFullScreen(w, onScreen, false);
        SetActiveFullScreen(w, e, true);
      } else if (onScreen) {
        openingQueue.push_back(e);
      } else {
        SetActiveFullScreen(w, e, true);
      }
    } else if (published(c.closeEvent)) {
      // The marker must go before the next window is taken from the queue, or two modals would
      // carry it together.
      SetActiveFullScreen(w, e, false);
      showNextQueued();
    }
  }
}

}  // namespace framework

void switchNamedWindows(ecs::World& world, const ecs::Filter& windows, std::string_view name) {
  for (ecs::Entity e : windows) {
    const WindowComponent* c = world.tryGet<WindowComponent>(e);
    if (c == nullptr || c->canvasGroup == nullptr) continue;
    // The window being asked for is closed here too if it shows, then shown again by the next
    // line, so it still ends up open.
    if (c->canvasGroup->alpha > 0.0f) ui::CanvasGroupExtension::SetActive(*c->canvasGroup, false);
    if (c->windowName == name) ui::CanvasGroupExtension::SetActive(*c->canvasGroup, true);
  }
}

void registerWindowTypes(SceneTypes& types) {
  using namespace framework;
  // Spelled with its namespace because the using directive above makes the bare name
  // WindowComponent ambiguous with the named window's component in dh::game.
  types.provider<framework::WindowComponent>("Window")
      .field("canvasGroup", &framework::WindowComponent::canvasGroup)
      .field("openEvent", &framework::WindowComponent::openEvent)
      .field("closeEvent", &framework::WindowComponent::closeEvent)
      .validate([](framework::WindowComponent& c, SceneObject& self) {
        if (c.canvasGroup == nullptr) c.canvasGroup = ownCanvasGroup(self);
        startClosedWhenTransparent(c.canvasGroup);
      });
  types.provider<ModalWindowComponent>("ModalWindow");
  types.provider<ForceCloseOthersModalsComponent>("ForceCloseOthersModals");
  types.provider<EventsToPublishOnWindowShowComponent>("EventsToPublishOnWindowShow")
      .field("events", &EventsToPublishOnWindowShowComponent::events);
  types.provider<game::WindowComponent>("WindowProvider")
      .field("canvasGroup", &game::WindowComponent::canvasGroup)
      .field("windowName", &game::WindowComponent::windowName)
      .validate([](game::WindowComponent& c, SceneObject& self) {
        if (c.canvasGroup == nullptr) c.canvasGroup = ownCanvasGroup(self);
        startClosedWhenTransparent(c.canvasGroup);
      });
  ecs::SystemRegistry::add<WindowSystem>("WindowSystem");
}

}  // namespace dh::game
