// Starting over keeps some saved keys and clears the rest by the rules of the content's reset
// object. Every key the game writes must have a decision someone made: this plays the game with the
// areas that save things in use and checks each key the store holds against the table below. A
// system that saves a new key fails here until its key has a row (and, if kept, a rule in content).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "app/process.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using dh::test::ProcessResult;
using dh::test::runDeephaul;

// How a row names its keys: the whole key, its start, its end, or a spawner's identifier (a UUID,
// with "i" after it for the count).
enum class Match { exact, prefix, suffix, spawner };

struct Decision {
  Match match;
  const char* text;
  bool keeps;       // what a new game must do with it
  bool mustAppear;  // the run below writes such a key: a check that the table is exercised
  const char* why;
};

// One row per kind of saved key, the first that matches decides. Keys ending in ".bad" (values kept
// aside) follow their key's row.
const std::vector<Decision> kDecisions = {
    {Match::prefix, "GV_", true, true, "saved globals: the reset writes their in-memory values back"},
    {Match::spawner, "", false, true, "a spawner's refill time and count: the spawners start full"},
    {Match::prefix, "ABTest_", true, true, "A/B cohorts: a new game is not a new installation"},
    {Match::exact, "isTestInitialized", true, true, "A/B cohorts are drawn once per installation"},
    {Match::exact, "isCustomGdprAccepted", true, false, "consent is given once per installation"},
    {Match::exact, "playTimeSystem.startTime", true, true, "play time counts the installation"},
    {Match::prefix, "playTimeAchivements_", true, false, "play-time milestones: once per installation"},
    {Match::exact, "steerHintDone", true, true, "the steering hint is shown once per installation"},
    {Match::exact, "StartWall", true, true, "the start wall, once opened, stays open"},
    {Match::prefix, "gateLastOnline ", true, false, "a bought gate stays bought"},
    {Match::prefix, "baitGift.", true, true, "a gift crate taken is gone from the sea"},
    {Match::prefix, "Mine", true, true, "mines keep what they hold and their crediting"},
    {Match::prefix, "Medals_", true, false, "medals stay"},
    {Match::suffix, "Level", true, false, "market, medal and mine levels stay"},
    {Match::prefix, "rewardedCrystals", true, false, "the free crystals' cool-down belongs to the ad pacing"},
    {Match::exact, "adService", true, true, "the ad service chosen is a setting, as the sound is"},
    {Match::exact, "shopTutorial", false, true, "the shop locks again until the next sale"},
    {Match::exact, "collectionsTutorial", false, true, "the collections lock again until their next level"},
};

bool isSpawnerKey(std::string_view key) {
  if (key.size() == 37 && key.back() == 'i') key.remove_suffix(1);
  if (key.size() != 36) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = key[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool matches(const Decision& d, std::string_view key) {
  switch (d.match) {
    case Match::exact: return key == d.text;
    case Match::prefix: return key.starts_with(d.text);
    case Match::suffix: return key.ends_with(d.text);
    case Match::spawner: return isSpawnerKey(key);
  }
  return false;
}

const Decision* decisionFor(std::string_view key) {
  for (const Decision& d : kDecisions)
    if (matches(d, key)) return &d;
  return nullptr;
}

TEST(ResetRules, EveryKeyAPlayedGameSavesHasADecisionAndTheContentFollowsIt) {
  const fs::path dir = fs::temp_directory_path() / ("deephaul_reset_rules_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string data = (dir / "data").string();
  const ProcessResult run = runDeephaul(
      {"--data-dir", data, "sim", "--playtest", "--seconds", "300", "--seed", "2", "--ads", "local"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const ProcessResult listing = runDeephaul({"tools", "save", "--json", "--data-dir", data});
  fs::remove_all(dir);
  ASSERT_EQ(listing.status, 0) << listing.err;
  const json saved = json::parse(listing.out);

  std::set<const Decision*> seen;
  for (const json& v : saved["values"]) {
    std::string key = v["key"].get<std::string>();
    if (key.ends_with(".bad")) key.resize(key.size() - 4);
    const Decision* d = decisionFor(key);
    if (d == nullptr) {
      ADD_FAILURE() << "no reset decision for the saved key \"" << key
                    << "\": add a rule to the reset object in content and a row here";
      continue;
    }
    seen.insert(d);
    ASSERT_TRUE(v.contains("newGame")) << v.dump();
    EXPECT_EQ(v["newGame"].get<std::string>(), d->keeps ? "keeps" : "clears")
        << "key \"" << key << "\": " << d->why;
  }
  for (const Decision& d : kDecisions) {
    if (!d.mustAppear) continue;
    EXPECT_TRUE(seen.contains(&d)) << "the run saved no key like \"" << d.text << "\": " << d.why;
  }
}

}  // namespace
