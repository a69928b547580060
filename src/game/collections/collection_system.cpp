/*
 * Counts catches towards the five collection pages, raises the pages' levels and hands out a
 * reached level's reward when its button is pressed. CollectionInitializer checks the scene data,
 * builds pages, tabs and level entries from templates and marks the window; CollectionSystem works
 * only on a window with that mark. Buttons just publish events, which onUpdate turns into calls of
 * take and showPage. Progress is held in global variables, and a page is redrawn from them after
 * each change. One flat index, running over the levels of all pages in page order, ties together
 * the done flags, the power-up flags and the collect event.
 */
#include "game/collections/collection_system.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/saved_value.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/translator.hpp"
#include "game/framework/widget_behaviours.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

namespace {

constexpr glm::vec4 kActiveText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kInactiveText{0.55f, 0.6f, 0.65f, 1.0f};

int entriesOf(const Description& d) { return static_cast<int>(d.level.size()); }

// The flat index of a page's first level. If pages 0 and 1 have 3 and 4 levels, page 2 starts at 7
// and its second level has index 8. Passing kCollectionPages adds up all pages, which totalEntries
// uses.
int offsetOf(const DDECollections& data, int page) {
  int o = 0;
  for (int i = 0; i < page; ++i) o += entriesOf(data.page(i));
  return o;
}

int totalEntries(const DDECollections& data) { return offsetOf(data, kCollectionPages); }

// A null text is skipped, so a template may leave out labels, and an equal text is left untouched.
void setText(ui::Text* text, std::string value) {
  if (text != nullptr && text->text != value) text->text = std::move(value);
}

ui::Widget* widgetOf(SceneObject& o) {
  auto* part = o.part<WidgetPart>();
  return part != nullptr ? part->widget() : nullptr;
}

// A list too short for the page reads as level 0. The value is not limited to the page's levels
// here; drawCollectionPage does that itself.
int savedLevel(const CollectionsComponent& c, int page) {
  const std::vector<std::int32_t>& levels = c.collectionLevels->value();
  return page < static_cast<int>(levels.size()) ? levels[static_cast<std::size_t>(page)] : 0;
}

// Adds up the levels taken, not those merely reached: with bonuses 5, 10 and 15 and the first two
// taken it gives 15. `offset` must be the page's own offsetOf, or another page's flags are read.
float valueBonusOf(const Description& d, const CollectionsComponent& c, int offset) {
  float bonus = 0.0f;
  for (int j = 0; j < entriesOf(d) && j < static_cast<int>(d.valueBonus.size()); ++j)
    if (c.doneLevels[static_cast<std::size_t>(offset + j)]->value()) bonus += d.valueBonus[static_cast<std::size_t>(j)];
  return bonus;
}

// The scene's collection data must hang together: every list of a page as long as its levels, the
// targets rising, and one done flag and one power-up flag per level entry.
void checkData(const DDECollections& data, const CollectionsComponent& c) {
  for (int i = 0; i < kCollectionPages; ++i) {
    const Description& d = data.page(i);
    const std::size_t n = d.level.size();
    const std::string page = collectionPageName(i);
    // Later code indexes these lists by level without checking their length, so an uneven page
    // must be stopped here. `percent` and `fish` are left out: both may be empty, which gives the
    // fallback size factor and a page that no catch counts for.
    if (d.targetValue.size() != n || d.powerUpDescription.size() != n || d.valueBonus.size() != n ||
        d.rewardItem.size() != n || d.rewardCount.size() != n)
      throw std::invalid_argument("collections: page " + page + " needs one target, description, bonus and reward per level");
    // Drawing a page reads the first name and the first size unconditionally.
    if (d.name.empty() || d.size.empty()) throw std::invalid_argument("collections: page " + page + " needs a name and a size");
    // levelFor stops at the first target not met, so a lower target behind a higher one would be
    // out of reach: with 10 then 5, a count of 7 would stay at level 0. Equal targets are refused
    // too.
    for (std::size_t j = 1; j < n; ++j)
      if (d.targetValue[j] <= d.targetValue[j - 1])
        throw std::invalid_argument("collections: page " + page + " needs rising targets");
  }
  const auto total = static_cast<std::size_t>(totalEntries(data));
  if (c.collectionLevels == nullptr || c.counts.size() != kCollectionPages || c.doneLevels.size() != total ||
      c.boostBools.size() != total || c.collectionEvents == nullptr || c.collectLevel == nullptr)
    throw std::invalid_argument(fmt::format(
        "collections: the window needs collectionLevels, collectionEvents, collectLevel, 5 counts and {} done and power-up flags",
        total));
  // With the null entries ruled out here, the counting, taking and drawing code uses these
  // variables without testing them.
  for (auto* v : c.counts)
    if (v == nullptr) throw std::invalid_argument("collections: a count variable is missing");
  for (std::size_t k = 0; k < total; ++k)
    if (c.doneLevels[k] == nullptr || c.boostBools[k] == nullptr)
      throw std::invalid_argument("collections: a done or power-up flag is missing");
}

}  // namespace

// Tabs publish these names and showPage compares against them, so both sides must take them from
// here. The order has to match the cases of DDECollections::page. A page out of range gives an
// empty name, where page() throws.
const char* collectionPageName(int page) {
  static constexpr const char* names[kCollectionPages] = {"shrimp", "fishSmall", "fishSmallEnemy", "fishBig",
                                                          "fishBigEnemy"};
  return page >= 0 && page < kCollectionPages ? names[page] : "";
}

// The order of the cases is the page order and so fixes the flat index of each level. Swapping two
// pages would make saved levels, counts and flags apply to the wrong fish.
const Description& DDECollections::page(int i) const {
  switch (i) {
    case 0: return shrimp;
    case 1: return fishSmall;
    case 2: return fishSmallEnemy;
    case 3: return fishBig;
    case 4: return fishBigEnemy;
    default: throw std::out_of_range("collections: no page " + std::to_string(i));
  }
}

Description& DDECollections::page(int i) {
  // Taking const away is allowed because this overload is called on an object that is not const;
  // the page order stays written in one place.
  return const_cast<Description&>(static_cast<const DDECollections&>(*this).page(i));
}

// Takes the first entity whose value is finite and above zero; an empty list, NaN, 0 or a negative
// factor moves the search on to the next entity.
float collectionBaseSizeFactor(ecs::World& world, float fallback) {
  for (ecs::Entity e : world.filter().with<DDECollections>().build()) {
    const std::vector<float>& percent = world.get<DDECollections>(e).fishSmall.percent;
    if (!percent.empty() && std::isfinite(percent[0]) && percent[0] > 0.0f) return percent[0];
  }
  return fallback;
}

float collectionValueBonus(ecs::World& world, ecs::Entity window, const std::string& fishName) {
  if (!window || !world.isAlive(window)) return 0.0f;
  const DDECollections* data = world.tryGet<DDECollections>(window);
  const CollectionsComponent* c = world.tryGet<CollectionsComponent>(window);
  // The flat offsets fit only if there is one done flag per level entry, so a window whose flags
  // do not match its data gives no bonus instead of reading past the list.
  if (data == nullptr || c == nullptr || c->doneLevels.size() != static_cast<std::size_t>(totalEntries(*data))) return 0.0f;
  const int p = CollectionSystem::pageOf(*data, fishName);
  return p < 0 ? 0.0f : valueBonusOf(data->page(p), *c, offsetOf(*data, p));
}

// The name must match exactly. If two pages list the same fish, the lower page gets it; -1 means
// that no page counts it.
int CollectionSystem::pageOf(const DDECollections& data, const std::string& fishName) {
  for (int i = 0; i < kCollectionPages; ++i) {
    const std::vector<std::string>& fish = data.page(i).fish;
    if (std::find(fish.begin(), fish.end(), fishName) != fish.end()) return i;
  }
  return -1;
}

// The number of targets met, which is also the level. With targets 10, 25 and 50, a count of 9
// gives 0, 25 gives 2, and 50 or more gives 3.
int CollectionSystem::levelFor(const Description& d, std::int32_t count) {
  int l = 0;
  while (l < static_cast<int>(d.targetValue.size()) && count >= d.targetValue[static_cast<std::size_t>(l)]) ++l;
  return l;
}

// Repairs `levels` in place and returns the reason, or an empty string when nothing had to change.
// With the wrong number of entries no level can be matched to its page, so all start again at 0.
// Otherwise only the bad ones move to the nearest limit: level 5 on a page of 3 becomes 3, and -1
// becomes 0.
std::string checkCollectionLevels(std::vector<std::int32_t>& levels, const std::vector<int>& entries) {
  if (levels.size() != entries.size()) {
    const std::string why = fmt::format("{} levels where the collections have {} pages; starting over", levels.size(), entries.size());
    levels.assign(entries.size(), 0);
    return why;
  }
  std::string why;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i] < 0 || levels[i] > entries[i]) {
      why += fmt::format("{}page {} at level {}, beyond 0..{}", why.empty() ? "" : "; ", i, levels[i], entries[i]);
      levels[i] = std::clamp(levels[i], 0, entries[i]);
    }
  return why;
}

// True while some level is reached but not taken; this is what the notification dot stands for.
bool collectionRewardWaiting(const DDECollections& data, const CollectionsComponent& c) {
  int o = 0;
  for (int i = 0; i < kCollectionPages; ++i) {
    const int L = savedLevel(c, i);
    for (int j = 0; j < entriesOf(data.page(i)); ++j)
      if (j < L && !c.doneLevels[static_cast<std::size_t>(o + j)]->value()) return true;
    o += entriesOf(data.page(i));
  }
  return false;
}

// Rewrites the whole page from the saved values and keeps nothing of its own, so it has to be
// called after a count, level or done flag of the page changes.
void drawCollectionPage(ecs::World& w, const DDECollections& data, CollectionsComponent& c, ecs::Entity pageEntity) {
  CollectionDescriptionComponent& page = w.get<CollectionDescriptionComponent>(pageEntity);
  const Description& D = data.page(page.page);
  const int n = entriesOf(D);
  // The limit keeps the target lookup below in range: unless L equals n, there is a target at L.
  // At level 1 of targets 10 and 25, 12 catches show as "12/25".
  const int L = std::clamp(savedLevel(c, page.page), 0, n);
  const std::int32_t N = c.counts[static_cast<std::size_t>(page.page)]->value();
  const int o = offsetOf(data, page.page);
  setText(page.fishName, Translator::Translate(D.name[0]));
  setText(page.fishSize, Translator::Translate(D.size[0]));
  setText(page.collectionCurrentLevel, std::to_string(L));
  // At the last level there is no next target: the count alone.
  setText(page.collectionFishCurrentNextCount,
          L == n ? std::to_string(N) : fmt::format("{}/{}", N, D.targetValue[static_cast<std::size_t>(L)]));
  const float bonus = valueBonusOf(D, c, o);
  // The bonus is rounded to a whole number, so 12.5 shows as "+13%"; without a bonus the text is
  // emptied.
  setText(page.fishBaseCost, bonus > 0.0f ? fmt::format("+{}%", static_cast<int>(std::lround(bonus))) : std::string());
  for (std::size_t j = 0; j < page.levelProviders.size(); ++j) {
    auto* entry = w.tryGet<CollectionsLevelComponent>(page.levelProviders[j]);
    if (entry == nullptr) continue;
    const int k = static_cast<int>(j);
    const bool done = c.doneLevels[static_cast<std::size_t>(o + k)]->value();
    // An entry is not reached, ready or taken, and its button works only when ready. At level 2
    // with the first reward taken, entry 0 shows the done marker, entry 1 can be pressed and entry
    // 2 waits.
    const bool ready = k < L && !done;
    setText(entry->description, Translator::Translate(D.powerUpDescription[j]));
    setText(entry->level, std::to_string(D.level[j]));
    setShown(entry->doneMarker, done);
    if (entry->collectButton != nullptr) entry->collectButton->interactable = ready;
    if (entry->collectText != nullptr) entry->collectText->color = ready ? kActiveText : kInactiveText;
  }
}

// Locking also hides the button's image and its first child, so nothing of it is left to see.
// Unlocking brings out the pointing finger, which onUpdate hides again when the window opens.
void setCollectionsButtonLocked(ecs::World& w, ecs::Entity e, bool locked) {
  BtnComponent& btn = w.get<BtnComponent>(e);
  if (btn.button != nullptr) btn.button->interactable = !locked;
  if (btn.btnImage != nullptr) btn.btnImage->enabled = !locked;
  if (btn.transform != nullptr && btn.transform->childCount() > 0) setShown(&btn.transform->child(0)->object(), !locked);
  setShown(btn.finger, !locked);
}

// ---- start ----

void CollectionInitializer::onAwake() {
  ecs::World& w = world();
  const ecs::Entity window = w.filter().with<DDECollections, CollectionsComponent>().build().first();
  if (!window) return;
  DDECollections& data = w.get<DDECollections>(window);
  CollectionsComponent& c = w.get<CollectionsComponent>(window);
  // Comes before anything is built, so bad scene data throws with no page made yet.
  checkData(data, c);
  // What a saved progress may hold: one level per page within its levels, counts of 0 or more.
  std::vector<int> entries;
  // The check takes its own copy of the level counts, as it stays with the variable after this
  // method has returned.
  for (int i = 0; i < kCollectionPages; ++i) entries.push_back(entriesOf(data.page(i)));
  c.collectionLevels->setCheck([entries](std::vector<std::int32_t>& levels) { return checkCollectionLevels(levels, entries); });
  for (auto* count : c.counts)
    count->setCheck([](std::int32_t& v) -> std::string {
      if (v >= 0) return {};
      const std::string why = fmt::format("a count of {} catches", v);
      v = 0;
      return why;
    });

  SceneGraph& graph = c.pagesParent != nullptr ? c.pagesParent->object().graph() : w.get<CollectionsComponent>(window).pagePrefab.root->graph();
  // Pages already listed in descriptionProviders are kept, and none are built then.
  if (c.descriptionProviders.empty() && c.pagePrefab && c.pagesParent != nullptr) {
    int o = 0;
    for (int i = 0; i < kCollectionPages; ++i) {
      const Description& D = data.page(i);
      SceneObject& pageObject = graph.instantiate(*c.pagePrefab.root, c.pagesParent);
      const ecs::Entity pe = pageObject.entity();
      auto* page = w.tryGet<CollectionDescriptionComponent>(pe);
      if (page == nullptr) throw std::invalid_argument("collections: the page template has no CollectionDescriptionProvider");
      page->page = i;
      if (page->transform == nullptr) page->transform = &pageObject.transform();
      if (c.tabPrefab && c.tabsParent != nullptr) {
        SceneObject& tab = graph.instantiate(*c.tabPrefab.root, c.tabsParent);
        if (ui::Widget* tw = widgetOf(tab)) {
          // Tabs start from the template's place: with a spacing of 230, page 2's tab stands 460
          // further along.
          tw->rect.anchoredPosition.x += c.tabSpacing * static_cast<float>(i);
          if (page->buttonImage == nullptr) page->buttonImage = tw->image();
          if (ui::Button* b = tw->button()) {
            // The listener outlives this loop, so it holds copies of the event pointer and the
            // name, not references to locals.
            ecs::GlobalEvent<std::string>* events = c.collectionEvents;
            const std::string name = collectionPageName(i);
            b->onClick.addListener([events, name] { events->publish(name); });
          }
        }
        if (SceneObject* label = tab.findDescendant("Label"))
          if (ui::Widget* lw = widgetOf(*label); lw != nullptr && lw->text() != nullptr) lw->text()->text = Translator::Translate(D.name[0]);
      }
      Transform* levelsParent = page->levelsParent != nullptr ? page->levelsParent : page->transform;
      for (int j = 0; j < entriesOf(D); ++j) {
        SceneObject& levelObject = graph.instantiate(*c.levelPrefab.root, levelsParent);
        auto* entry = w.tryGet<CollectionsLevelComponent>(levelObject.entity());
        if (entry == nullptr) throw std::invalid_argument("collections: the level template has no CollectionLevelProvider");
        // Entries run downwards from the template's place: at a spacing of 130, the fourth sits
        // 390 lower.
        if (ui::Widget* lw = widgetOf(levelObject)) lw->rect.anchoredPosition.y -= c.levelSpacing * static_cast<float>(j);
        entry->page = i;
        entry->entry = j;
        entry->boostBool = c.boostBools[static_cast<std::size_t>(o + j)];
        if (entry->collectButton != nullptr) {
          ecs::GlobalEvent<std::int32_t>* collect = c.collectLevel;
          // The button sends only the flat index; take works the page and level out of it again.
          const int index = o + j;
          entry->collectButton->onClick.addListener([collect, index] { collect->publish(index); });
        }
        w.add<InitializedMarker>(levelObject.entity());
        // Drawing uses the position in this list as the level, so entries must be added in level
        // order.
        page->levelProviders.push_back(levelObject.entity());
      }
      // count and take look pages up here by page number, so the list must stay in page order.
      c.descriptionProviders.push_back(pe);
      o += entriesOf(D);
    }
  }
  for (ecs::Entity pe : c.descriptionProviders) {
    drawCollectionPage(w, data, c, pe);
    CollectionDescriptionComponent& page = w.get<CollectionDescriptionComponent>(pe);
    // Every page starts out hidden; the event published below has showPage bring out the first.
    if (ui::CanvasGroup* g = page.canvasGroup) {
      g->alpha = 0.0f;
      g->interactable = false;
      g->blocksRaycasts = false;
    }
    w.add<InitializedMarker>(pe);
  }
  // Rewards left uncollected in an earlier session light the dot again at once.
  if (c.alarmMark != nullptr) c.alarmMark->setActive(collectionRewardWaiting(data, c));
  // The mark is what lets CollectionSystem's window filter find the window, so it follows the
  // checking and building.
  w.add<InitializedMarker>(window);
  c.collectionEvents->publish(collectionPageName(0));
  // While the stored value is 0, no level has been reached yet and the collections button stays
  // locked; count unlocks it at the first one. Later starts only put the finger away.
  if (saved::readInt(tutorialKey, 0, 0, 1) == 0)
    for (ecs::Entity b : w.filter().with<BtnComponent, CollectionsBtnMarker>().build()) {
      setCollectionsButtonLocked(w, b, true);
    }
  else
    for (ecs::Entity b : w.filter().with<BtnComponent, CollectionsBtnMarker>().build()) {
      BtnComponent& btn = w.get<BtnComponent>(b);
      setShown(btn.finger, false);
    }
  w.commit();
}

// ---- frame ----

void CollectionSystem::onAwake() {
  ecs::World& w = world();
  windows_ = w.filter().with<DDECollections, CollectionsComponent, InitializedMarker>().build();
  catches_ = w.filter().with<CollectionCatchComponent>().build();
  buttons_ = w.filter().with<BtnComponent, CollectionsBtnMarker>().build();
  if (addItem == nullptr) addItem = &requiredGlobal<BuyItemEventEnum>(w, "addItem");
}

void CollectionSystem::onUpdate(float) {
  ecs::World& w = world();
  const ecs::Entity window = windows_.first();
  if (!catches_.empty()) {
    // Catches are removed even when there is no window or they do not count, otherwise they would
    // pile up and be looked at again each frame.
    for (ecs::Entity e : catches_) {
      if (window) count(window, w.get<CollectionCatchComponent>(e));
      w.destroy(e);
    }
  }
  if (!window) return;
  CollectionsComponent& c = w.get<CollectionsComponent>(window);
  // Runs after the catches, so a level reached in this frame can already be taken in it. Each
  // press in the batch is handled, while of several page requests only the last matters.
  if (c.collectLevel->isPublished())
    for (std::int32_t index : c.collectLevel->batch()) take(window, index);
  if (c.collectionEvents->isPublished()) showPage(window, c.collectionEvents->last());
  if (c.openEvent != nullptr && c.openEvent->isPublished())
    for (ecs::Entity b : buttons_) setShown(w.get<BtnComponent>(b).finger, false);
}

void CollectionSystem::count(ecs::Entity window, const CollectionCatchComponent& fish) {
  if (!fish.addInCollection) return;
  ecs::World& w = world();
  const DDECollections& data = w.get<DDECollections>(window);
  CollectionsComponent& c = w.get<CollectionsComponent>(window);
  const int p = pageOf(data, fish.fishName);
  if (p < 0) return;
  const Description& D = data.page(p);
  auto& count = *c.counts[static_cast<std::size_t>(p)];
  count.setValue(count.value() + 1);
  const int L = savedLevel(c, p);
  // A level never drops: if the targets were raised since the progress was saved and the count now
  // gives 2 where 3 is saved, 3 stays. One catch may also pass several levels at once when targets
  // were lowered.
  const int reached = std::max(L, levelFor(D, count.value()));
  if (reached > L) {
    // The variable is set as a whole list, so the one page's level is changed in a copy.
    std::vector<std::int32_t> levels = c.collectionLevels->value();
    levels[static_cast<std::size_t>(p)] = reached;
    c.collectionLevels->setValue(std::move(levels));
    log::debug("collection {} reached level {}", collectionPageName(p), reached);
    if (c.alarmMark != nullptr) c.alarmMark->setActive(true);
    // The first level reached on any page unlocks the collections button; storing 1 keeps this
    // from happening again.
    if (saved::readInt(CollectionInitializer::tutorialKey, 0, 0, 1) == 0) {
      store().setInt(CollectionInitializer::tutorialKey, 1);
      for (ecs::Entity b : buttons_) setCollectionsButtonLocked(w, b, false);
    }
  }
  // Needed even without a new level, because the shown count has changed.
  drawCollectionPage(w, data, c, c.descriptionProviders[static_cast<std::size_t>(p)]);
}

void CollectionSystem::take(ecs::Entity window, int index) {
  ecs::World& w = world();
  const DDECollections& data = w.get<DDECollections>(window);
  CollectionsComponent& c = w.get<CollectionsComponent>(window);
  int o = 0;
  for (int p = 0; p < kCollectionPages; ++p) {
    const Description& D = data.page(p);
    // Turns the flat index back into a level of this page, so j must be worked out before o moves
    // on. With pages of 3 and 4 levels, index 4 gives j = 4 on page 0, too large, then 4 - 3 = 1
    // on page 1. An index outside all pages ends the loop with nothing given.
    const int j = index - o;
    o += entriesOf(D);
    if (j < 0 || j >= entriesOf(D)) continue;
    auto& done = *c.doneLevels[static_cast<std::size_t>(index)];
    // A level not reached yet or taken already gives nothing (a second press in the same frame).
    if (j >= savedLevel(c, p) || done.value()) return;
    done.setValue(true);
    c.boostBools[static_cast<std::size_t>(index)]->setValue(true);
    // Each event carries a single item, so a reward of 3 is sent as three events and a count of 0
    // sends none.
    for (int k = 0; k < D.rewardCount[static_cast<std::size_t>(j)]; ++k) addItem->nextFrame(D.rewardItem[static_cast<std::size_t>(j)]);
    log::debug("collection {} level {} taken", collectionPageName(p), j + 1);
    drawCollectionPage(w, data, c, c.descriptionProviders[static_cast<std::size_t>(p)]);
    // Other levels may still wait on this or another page, so the dot is worked out anew and not
    // just switched off.
    if (c.alarmMark != nullptr) c.alarmMark->setActive(collectionRewardWaiting(data, c));
    return;
  }
}

// A name that matches no page hides them all.
void CollectionSystem::showPage(ecs::Entity window, const std::string& name) {
  ecs::World& w = world();
  CollectionsComponent& c = w.get<CollectionsComponent>(window);
  for (ecs::Entity pe : c.descriptionProviders) {
    CollectionDescriptionComponent& page = w.get<CollectionDescriptionComponent>(pe);
    const bool shown = name == collectionPageName(page.page);
    if (ui::CanvasGroup* g = page.canvasGroup) {
      g->alpha = shown ? 1.0f : 0.0f;
      g->interactable = shown;
      // The pages are made under one parent without being moved apart, so a hidden page must also
      // let clicks through, or it could catch those meant for the shown one.
      g->blocksRaycasts = shown;
    }
    if (page.buttonImage != nullptr) page.buttonImage->color = shown ? page.chosenColor : page.normalColor;
  }
}

}  // namespace dh::game
