/*
 * Pins down the contract between entities, component pools, filters and each(). Component changes
 * can be read at once through the world, while filter membership, the reuse of entity indices and
 * the moving of stored components wait for commit(). The tests therefore make changes, look at a
 * filter before and after a commit, and compare entity indices or whole handles. The later tests
 * run each() over many storage layouts and change the world from inside its callback, since the
 * result must not depend on how the components happen to be stored.
 */
#include "ecs/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dh::ecs {
namespace {

struct Position {
  float x = 0;
  float y = 0;
};
struct Health {
  int value = 0;
};
struct Name {
  std::string text;
};
struct ActiveMarker {};
struct CloseMarker {};

// Keeps the filter's own iteration order, so comparing the result checks order as well as
// membership. Generations are dropped; tests that care about them compare whole entities.
std::vector<std::uint32_t> indices(const Filter& f) {
  std::vector<std::uint32_t> out;
  for (Entity e : f) out.push_back(e.index);
  return out;
}

TEST(World, DestroyedHandleIsStaleAndItsSlotComesBackWithANewGeneration) {
  World w;
  Entity a = w.create();
  w.add<Health>(a, {5});
  w.destroy(a);
  EXPECT_FALSE(w.isAlive(a));
  EXPECT_FALSE(w.has<Health>(a));
  EXPECT_EQ(w.tryGet<Health>(a), nullptr);
  // On a stale handle has() and tryGet() answer quietly, while get() and add() throw.
  EXPECT_THROW((void)w.get<Health>(a), std::logic_error);
  EXPECT_THROW(w.add<Health>(a, {1}), std::logic_error);
  // The index is only reused after the commit, and then with a new generation.
  Entity b = w.create();
  EXPECT_NE(b.index, a.index);
  w.commit();
  Entity c = w.create();
  EXPECT_EQ(c.index, a.index);
  EXPECT_NE(c.generation, a.generation);
  EXPECT_TRUE(w.isAlive(c));
  EXPECT_FALSE(w.isAlive(a));
  EXPECT_FALSE(w.has<Health>(c));
  EXPECT_FALSE(w.isAlive(kNullEntity));
  // Only b and c count; the destroyed entity is no longer included.
  EXPECT_EQ(w.entityCount(), 2u);
}

TEST(World, ComponentsAreReadableAtOnceAndSurviveOtherEntitiesLeaving) {
  World w;
  std::vector<Entity> es;
  for (int i = 0; i < 3000; ++i) {
    Entity e = w.create();
    w.add<Name>(e, {"fish" + std::to_string(i)});
    w.add<Health>(e, {i});
    es.push_back(e);
  }
  EXPECT_EQ(w.get<Name>(es[2999]).text, "fish2999");
  // Entity 10 loses its Health in the first loop below (10 is even) and is destroyed in the second
  // (10 = 1 + 3 * 3), yet this reference must still read 10 until the commit.
  Health& kept = w.get<Health>(es[10]);
  for (int i = 0; i < 3000; i += 2) w.remove<Health>(es[i]);
  for (int i = 1; i < 3000; i += 3) w.destroy(es[i]);
  // References stay valid until the commit.
  EXPECT_EQ(kept.value, 10);
  w.commit();
  for (int i = 0; i < 3000; ++i) {
    // The destroy loop took 1, 4, 7 and so on, which are the indices with remainder 1 when divided
    // by 3.
    bool alive = i % 3 != 1;
    ASSERT_EQ(w.isAlive(es[i]), alive) << i;
    if (!alive) continue;
    EXPECT_EQ(w.get<Name>(es[i]).text, "fish" + std::to_string(i));
    if (i % 2 == 0) {
      EXPECT_FALSE(w.has<Health>(es[i]));
    } else {
      EXPECT_EQ(w.get<Health>(es[i]).value, i);
    }
  }
}

TEST(World, AddingAgainReplacesTheValue) {
  World w;
  Entity e = w.create();
  w.add<Health>(e, {1});
  w.add<Health>(e, {7});
  EXPECT_EQ(w.get<Health>(e).value, 7);
  // The second add overwrote the stored value instead of taking another slot.
  EXPECT_EQ(w.pool<Health>().size(), 1u);
  // remove() tells whether there was a component to remove, so a missing or already removed one
  // gives false without throwing.
  EXPECT_FALSE(w.remove<Position>(e));
  EXPECT_TRUE(w.remove<Health>(e));
  EXPECT_FALSE(w.remove<Health>(e));
}

TEST(Filter, MembershipChangesAppearAtTheCommit) {
  World w;
  Filter active = w.filter().with<Health, ActiveMarker>().without<CloseMarker>().build();
  Entity e = w.create();
  w.add<Health>(e, {3});
  w.add<ActiveMarker>(e);
  EXPECT_TRUE(w.has<ActiveMarker>(e));
  EXPECT_TRUE(active.empty());
  w.commit();
  EXPECT_EQ(active.size(), 1u);
  EXPECT_EQ(active.first(), e);

  w.add<CloseMarker>(e);
  // The excluding marker is already on the entity, but the filter keeps its member until the next
  // commit.
  EXPECT_EQ(active.size(), 1u);
  w.commit();
  EXPECT_TRUE(active.empty());
  // An empty filter answers first() with the null entity.
  EXPECT_TRUE(active.first().isNull());

  w.remove<CloseMarker>(e);
  w.commit();
  EXPECT_TRUE(active.contains(e));
  w.destroy(e);
  // Destroying an entity also leaves filters alone until the commit, so a filter can briefly list
  // an entity that is no longer alive.
  EXPECT_EQ(active.size(), 1u);
  w.commit();
  EXPECT_TRUE(active.empty());
}

TEST(Filter, AddedAndRemovedBeforeTheCommitLeavesNoTrace) {
  World w;
  Filter f = w.filter().with<ActiveMarker>().build();
  Entity e = w.create();
  w.add<ActiveMarker>(e);
  w.remove<ActiveMarker>(e);
  w.commit();
  EXPECT_TRUE(f.empty());
  w.add<ActiveMarker>(e);
  w.commit();
  // The entity is a member at this point. Removing the marker and adding it back before one commit
  // must neither drop it nor list it twice.
  w.remove<ActiveMarker>(e);
  w.add<ActiveMarker>(e);
  w.commit();
  EXPECT_EQ(f.size(), 1u);
}

TEST(Filter, BuiltLateFindsExistingEntitiesAndEqualFiltersShareContent) {
  World w;
  Entity a = w.create();
  Entity b = w.create();
  w.add<Health>(a);
  w.add<Health>(b);
  w.add<ActiveMarker>(b);
  w.commit();
  Filter f = w.filter().with<Health>().without<ActiveMarker>().build();
  // Neither the order of with and without nor a repeated component changes what a filter means, so
  // this one equals f.
  Filter same = w.filter().without<ActiveMarker>().with<Health, Health>().build();
  EXPECT_EQ(indices(f), std::vector<std::uint32_t>{a.index});
  w.remove<ActiveMarker>(b);
  w.commit();
  EXPECT_EQ(indices(same), (std::vector<std::uint32_t>{a.index, b.index}));
  // A filter needs at least one required component; exclusions alone are refused.
  EXPECT_THROW((void)w.filter().without<ActiveMarker>().build(), std::invalid_argument);
}

// A system added in the middle of a frame builds its filters then; they must hold what every other
// filter holds, the content of the last commit, and not the changes still waiting for it.
TEST(Filter, BuiltBetweenCommitsItHoldsTheCommittedContentLikeEveryOtherFilter) {
  World w;
  Entity kept = w.create();
  Entity leaving = w.create();
  Entity destroyed = w.create();
  Entity marked = w.create();
  for (Entity e : {kept, leaving, destroyed, marked}) w.add<Health>(e);
  w.add<ActiveMarker>(marked);
  w.commit();
  Filter early = w.filter().with<Health>().build();
  Filter earlyUnmarked = w.filter().with<Health>().without<ActiveMarker>().build();

  // From here to the next commit each change is pending: one entity arrives, one loses Health, one
  // is destroyed, and the ActiveMarker passes from marked to kept.
  Entity arriving = w.create();
  w.add<Health>(arriving);
  w.remove<Health>(leaving);
  w.destroy(destroyed);
  w.remove<ActiveMarker>(marked);
  w.add<ActiveMarker>(kept);
  Entity toggled = kept;  // removed and added back: no change at all
  w.remove<Health>(toggled);
  w.add<Health>(toggled);

  Filter late = w.filter().with<Health, Position>().build();  // a new filter, to compare with none
  Filter lateAll = w.filter().with<Health>().without<CloseMarker>().build();
  Filter lateUnmarked = w.filter().with<Health>().without<ActiveMarker, CloseMarker>().build();
  EXPECT_TRUE(late.empty());
  const std::vector<std::uint32_t> committed{kept.index, leaving.index, destroyed.index, marked.index};
  EXPECT_EQ(indices(early), committed);
  EXPECT_EQ(indices(lateAll), committed);
  EXPECT_EQ(lateAll.size(), committed.size());
  // A late filter must agree with the early one even where a pending change touches its excluded
  // component.
  EXPECT_EQ(indices(lateUnmarked), indices(earlyUnmarked));
  // The entity called marked is absent although its marker is already removed, and kept is present
  // although it already has one: both changes wait for the commit.
  EXPECT_EQ(indices(lateUnmarked), (std::vector<std::uint32_t>{kept.index, leaving.index, destroyed.index}));

  w.commit();
  EXPECT_EQ(indices(lateAll), indices(early));
  // After the commit leaving and destroyed are out and arriving is in. The entity called kept
  // stays, since its Health was only taken off and put back.
  EXPECT_EQ(indices(lateAll), (std::vector<std::uint32_t>{kept.index, marked.index, arriving.index}));
  EXPECT_EQ(indices(lateUnmarked), indices(earlyUnmarked));
  // The two marker changes now show: kept drops out and marked comes in.
  EXPECT_EQ(indices(lateUnmarked), (std::vector<std::uint32_t>{marked.index, arriving.index}));
}

TEST(Filter, IteratesInAscendingEntityIndexWhateverTheOrderOfAdding) {
  World w;
  std::vector<Entity> es;
  for (int i = 0; i < 200; ++i) es.push_back(w.create());
  Filter f = w.filter().with<Health>().build();
  // Added in a scrambled order, spread over several bitset words and a sparse tail.
  std::vector<int> order = {150, 3, 64, 199, 0, 63, 65, 128, 127};
  for (int i : order) w.add<Health>(es[i], {i});
  w.commit();
  // The expected indices include 63, 64 and 65 as well as 127 and 128, so order is checked on both
  // sides of multiples of 64.
  EXPECT_EQ(indices(f), (std::vector<std::uint32_t>{0, 3, 63, 64, 65, 127, 128, 150, 199}));
  EXPECT_EQ(f.first(), es[0]);
  EXPECT_EQ(f.size(), order.size());
  // A reused index takes its place by index, not by age.
  w.destroy(es[3]);
  w.commit();
  Entity again = w.create();
  w.add<Health>(again);
  w.commit();
  EXPECT_EQ(again.index, 3u);
  EXPECT_EQ(indices(f)[1], 3u);
  // Index 3 comes second, after 0. Comparing the whole handle also shows that the iterator returns
  // the new generation and not that of the destroyed entity.
  EXPECT_EQ((*++f.begin()), again);
}

TEST(Filter, ChangingMembershipWhileIteratingVisitsTheCommittedContent) {
  World w;
  Filter f = w.filter().with<Health>().without<CloseMarker>().build();
  std::vector<Entity> es;
  for (int i = 0; i < 100; ++i) {
    es.push_back(w.create());
    w.add<Health>(es.back(), {i});
  }
  w.commit();
  std::vector<std::uint32_t> seen;
  for (Entity e : f) {
    seen.push_back(e.index);
    // Remove ahead, destroy behind, add new members: none of it shows until the commit.
    if (e.index + 1 < 100) w.add<CloseMarker>(es[e.index + 1]);
    // When the loop reaches entity 5 it destroys entity 4. Entity 99 has nobody after it, so it is
    // the one old entity still alive at the end, carrying the marker that entity 98's turn gave
    // it.
    if (e.index > 0) w.destroy(es[e.index - 1]);
    w.add<Health>(w.create());
  }
  EXPECT_EQ(seen.size(), 100u);
  w.commit();
  // Every old entity was destroyed or marked close; the 100 made during the loop are in.
  EXPECT_EQ(f.size(), 100u);
  // Indices 0 to 98 were freed during the loop but could not be reused before the commit, so the
  // new entities start at 100.
  EXPECT_EQ(f.first().index, 100u);
  EXPECT_TRUE(w.isAlive(es[99]));
  EXPECT_FALSE(f.contains(es[99]));
}

TEST(Filter, CommitInsideTheLoopContinuesWithTheNewContentPastTheCurrentEntity) {
  World w;
  Filter f = w.filter().with<Health>().without<CloseMarker>().build();
  std::vector<Entity> es;
  for (int i = 0; i < 10; ++i) {
    es.push_back(w.create());
    w.add<Health>(es.back(), {i});
  }
  w.commit();
  std::vector<std::uint32_t> seen;
  for (Entity e : f) {
    seen.push_back(e.index);
    if (e.index == 2) {
      w.add<CloseMarker>(es[3]);  // leaves before it is reached
      w.add<CloseMarker>(es[1]);  // already visited
      w.add<CloseMarker>(es[2]);  // the current one
      // The iterator must survive its filter being rebuilt here. It goes on after index 2 even
      // though entity 2 itself has just left, and entity 3 is no longer found.
      w.commit();
    }
  }
  // Only 3 is missing; 1 and 2 were visited before they left.
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 1, 2, 4, 5, 6, 7, 8, 9}));
}

TEST(Filter, ComponentsOfAFilterMemberAreReachableThroughThePools) {
  World w;
  Filter f = w.filter().with<Position, Health>().build();
  for (int i = 0; i < 5; ++i) {
    Entity e = w.create();
    w.add<Position>(e, {static_cast<float>(i), 0});
    // Entity 2 has a Position but no Health, so it stays out of the filter and the lookups by
    // index below are valid for each member.
    if (i != 2) w.add<Health>(e, {10 * i});
  }
  w.commit();
  Pool<Position>& pos = w.pool<Position>();
  Pool<Health>& hp = w.pool<Health>();
  float sum = 0;
  // Pools are addressed by entity index and not by handle, so no generation is compared here.
  for (Entity e : f) sum += pos.get(e.index).x * static_cast<float>(hp.get(e.index).value);
  EXPECT_EQ(sum, 0 * 0 + 1 * 10 + 3 * 30 + 4 * 40);
}

}  // namespace
}  // namespace dh::ecs

namespace dh::ecs {
namespace {

TEST(Each, VisitsMembersInFilterOrderAndSkipsComponentsRemovedSinceTheCommit) {
  World w;
  Filter f = w.filter().with<Position, Health>().build();
  std::vector<Entity> es;
  for (int i = 0; i < 130; ++i) {
    es.push_back(w.create());
    w.add<Position>(es.back(), {static_cast<float>(i), 0});
    w.add<Health>(es.back(), {i});
  }
  w.commit();
  std::vector<int> seen;
  // The callback takes its components in the order given to each(), which may differ from the
  // order in the filter's with<>.
  w.each<Health, Position>(f, [&](Entity e, Health& h, Position& p) {
    seen.push_back(h.value);
    EXPECT_EQ(p.x, static_cast<float>(h.value));
    EXPECT_EQ(e, es[static_cast<std::size_t>(h.value)]);
    // No commit follows, so the filter still lists entities 11 and 70. each() has to notice for
    // itself that their components are gone.
    if (h.value == 10) w.remove<Health>(es[11]);  // ahead: skipped
    if (h.value == 12) w.destroy(es[70]);         // ahead: skipped
  });
  ASSERT_EQ(seen.size(), 128u);
  // With 11 skipped, position 11 holds the value 12; 130 members less the two skipped ones make
  // 128.
  EXPECT_EQ(seen[11], 12);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Components outside the filter's with<> are looked up safely too.
  int named = 0;
  w.add<Name>(es[3], {"boat"});
  // All the members are walked, but only entity 3 has a Name. It was added after the last commit
  // and is found all the same.
  w.each<Name>(f, [&](Entity e, Name& n) {
    EXPECT_EQ(e, es[3]);
    EXPECT_EQ(n.text, "boat");
    ++named;
  });
  EXPECT_EQ(named, 1);
}

}  // namespace
}  // namespace dh::ecs

namespace dh::ecs {
namespace {

// What each<Position, Health> must yield: the members, in order, with their own components.
struct Visit {
  Entity entity;
  // Addresses are compared and not values, so reading another entity's slot fails the test even if
  // the two slots hold equal data.
  Position* position;
  Health* health;
  friend bool operator==(const Visit&, const Visit&) = default;
};

// The reference answer for each(): one lookup per entity and component through tryGet(), which
// does not depend on the order of the slots.
std::vector<Visit> expectedVisits(World& w, const Filter& f) {
  std::vector<Visit> out;
  for (Entity e : f) {
    Position* p = w.tryGet<Position>(e);
    Health* h = w.tryGet<Health>(e);
    if (p != nullptr && h != nullptr) out.push_back({e, p, h});
  }
  return out;
}

void addBoth(World& w, Entity e, int i) {
  w.add<Position>(e, {static_cast<float>(i), 0});
  w.add<Health>(e, {i});
}

// Records the addresses each() hands out. They are compared before anything else is removed or
// committed, so they still point at the live components.
std::vector<Visit> eachVisits(World& w, const Filter& f) {
  std::vector<Visit> out;
  w.each<Position, Health>(f, [&](Entity e, Position& p, Health& h) { out.push_back({e, &p, &h}); });
  return out;
}

TEST(Each, YieldsEveryMemberWithItsOwnComponentsWhateverTheStorageLayout) {
  constexpr int kCount = 3000;  // several pages of slots
  struct Layout {
    const char* name;
    // A plain function pointer is enough because the layout lambdas capture nothing; kCount is a
    // constant expression and needs no capture.
    void (*build)(World&, const std::vector<Entity>&);
  };
  const Layout layouts[] = {
      {"in entity order from the first entity",
       [](World& w, const std::vector<Entity>& es) {
         for (int i = 0; i < kCount; ++i) addBoth(w, es[i], i);
       }},
      {"in entity order from an offset, so runs of slots straddle pages",
       [](World& w, const std::vector<Entity>& es) {
         // The first 40 entities get no components, so entity 40 is the first one added and slot
         // numbers no longer match entity indices.
         for (int i = 40; i < kCount; ++i) addBoth(w, es[i], i);
       }},
      {"added in descending order",
       [](World& w, const std::vector<Entity>& es) {
         for (int i = kCount - 1; i >= 0; --i) addBoth(w, es[i], i);
       }},
      {"in order, then a removal moved the last slot into the hole",
       [](World& w, const std::vector<Entity>& es) {
         for (int i = 0; i < kCount; ++i) addBoth(w, es[i], i);
         w.commit();
         // A different entity is taken out of each pool, so the two pools end up with different
         // slot orders as well as different members.
         w.remove<Health>(es[100]);
         w.remove<Position>(es[1500]);
         w.commit();
       }},
      {"one pool in order, the other scrambled within each word",
       [](World& w, const std::vector<Entity>& es) {
         for (int i = 0; i < kCount; ++i) w.add<Position>(es[i], {static_cast<float>(i), 0});
         // i ^ 1 swaps neighbours: 0 and 1, 2 and 3, and so on. As kCount is even, the last pair
         // is 2998 and 2999 and the index stays in range.
         for (int i = 0; i < kCount; ++i) w.add<Health>(es[i ^ 1], {i ^ 1});
       }},
      {"holes: some entities lack one of the components",
       [](World& w, const std::vector<Entity>& es) {
         for (int i = 0; i < kCount; ++i) {
           w.add<Position>(es[i], {static_cast<float>(i), 0});
           // Entities 5, 102, 199 and so on have no Health. They are members of the positioned
           // filter, but each() must still pass over them.
           if (i % 97 != 5) w.add<Health>(es[i], {i});
         }
       }},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < kCount; ++i) es.push_back(w.create());
    // Both filters exist before the components do, so the layout's commits have to fill them.
    Filter withBoth = w.filter().with<Position, Health>().build();
    Filter positioned = w.filter().with<Position>().build();  // Health looked up unchecked
    layout.build(w, es);
    w.commit();
    for (const Filter* f : {&withBoth, &positioned}) {
      std::vector<Visit> expected = expectedVisits(w, *f);
      // Two empty lists would compare equal, so this makes sure that there is something to
      // compare.
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(eachVisits(w, *f), expected);
    }
  }
}

TEST(Each, RemovalsAheadInsideALongRunAreSkipped) {
  World w;
  std::vector<Entity> es;
  for (int i = 0; i < 256; ++i) {
    es.push_back(w.create());
    w.add<Position>(es.back(), {static_cast<float>(i), 0});
    w.add<Health>(es.back(), {i});
  }
  Filter f = w.filter().with<Position, Health>().build();
  w.commit();
  std::vector<int> seen;
  w.each<Position, Health>(f, [&](Entity, Position&, Health& h) {
    seen.push_back(h.value);
    if (h.value == 1) w.remove<Position>(es[2]);  // the other component, in the same word
    // Index 63 is the last of the first 64, so a run already taken as complete loses its final
    // member while it is being walked.
    if (h.value == 3) w.destroy(es[63]);          // the end of the word
    // This removal lies well beyond the current group of 64 (200 is in the fourth), so later
    // groups must be checked when they are reached.
    if (h.value == 100) w.remove<Health>(es[200]);
  });
  std::vector<int> expected;
  for (int i = 0; i < 256; ++i) {
    if (i != 2 && i != 63 && i != 200) expected.push_back(i);
  }
  EXPECT_EQ(seen, expected);
}

TEST(Each, CreatingEntitiesInsideTheLoopKeepsTheHandlesRight) {
  World w;
  std::vector<Entity> es;
  for (int i = 0; i < 130; ++i) {
    es.push_back(w.create());
    w.add<Position>(es.back());
    w.add<Health>(es.back(), {i});
  }
  // Stale generations in the low indices, so that a wrong read shows.
  for (int round = 0; round < 3; ++round) {
    // The reference matters: es must hold the new handles. Committing after each destroy lets the
    // next create take the index just freed, so es stays in ascending index order, which the final
    // comparison relies on.
    for (Entity& e : es) {
      w.destroy(e);
      w.commit();
      e = w.create();
      w.add<Position>(e);
    }
  }
  // Destroying the entities dropped their Health too, and the rounds above put back only the
  // Position.
  for (int i = 0; i < 130; ++i) w.add<Health>(es[static_cast<std::size_t>(i)], {i});
  Filter f = w.filter().with<Position, Health>().build();
  w.commit();
  std::vector<Entity> seen;
  // The spawned entities have only a Name, so they do not join the filter. They are there to make
  // the entity storage grow, 130 times 1000 entities, while each() is still reading handles from
  // it.
  w.each<Position, Health>(f, [&](Entity e, Position&, Health&) {
    seen.push_back(e);
    // Grows the entity tables well past their size.
    for (int i = 0; i < 1000; ++i) w.add<Name>(w.create(), {"spawned"});
  });
  // Whole handles are compared, so an entity with the right index but an old generation fails.
  EXPECT_EQ(seen, es);
}

TEST(Each, MarkersRideAlongTheRun) {
  World w;
  std::vector<Entity> es;
  for (int i = 0; i < 200; ++i) {
    es.push_back(w.create());
    w.add<Health>(es.back(), {i});
    if (i != 150) w.add<ActiveMarker>(es.back());
  }
  Filter f = w.filter().with<Health>().build();
  w.commit();
  std::vector<int> seen;
  // ActiveMarker has no data, yet each() still requires it and passes a reference. Entity 150
  // lacks it and is skipped, so 199 of the 200 are visited.
  w.each<Health, ActiveMarker>(f, [&](Entity, Health& h, ActiveMarker&) { seen.push_back(h.value); });
  ASSERT_EQ(seen.size(), 199u);
  // Position 150 holds 151 because 150 itself was left out.
  EXPECT_EQ(seen[150], 151);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
}  // namespace dh::ecs
