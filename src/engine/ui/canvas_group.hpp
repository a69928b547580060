#pragma once
// Transparency and input control for a whole subtree: the alpha multiplies down the tree, and a
// group that is not interactable (or does not block raycasts) turns that off for everything below,
// unless a lower group says ignoreParentGroups.
namespace dh::ui {

class Widget;

struct CanvasGroup {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  Widget* owner = nullptr;
};

struct CanvasGroupExtension {
  // Shows (alpha 1, interactable, blocks raycasts) or hides (alpha 0, none of them) a panel.
  static void SetActive(CanvasGroup& group, bool active) {
    group.alpha = active ? 1.0f : 0.0f;
    group.interactable = active;
    group.blocksRaycasts = active;
  }
};

}  // namespace dh::ui
