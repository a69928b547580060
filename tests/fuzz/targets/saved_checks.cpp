// The checked readers of saved values: whatever a key holds (an integer, a float or any bytes of
// text, picked by the first byte), what the game goes on with is a value its meaning allows, and a
// refused value is kept under the key + ".bad" exactly as it was.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/saved_value.hpp"
#include "fuzz_targets.hpp"
#include "game/boat/boat_provider.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/mines/mine_components.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/fish_list_variable.hpp"
#include "game/zones/gate_saved_time.hpp"

namespace dh::fuzz {

namespace {

// Nothing in this target catches the exception, so it leaves the entry function: the fuzzer stops
// on it and the replay test's EXPECT_NO_THROW fails.
[[noreturn]] void finding(const char* what) {
  throw std::logic_error(what);
}

// Visiting b hands sameStoreValue the typed value. A plain == would call a float NaN different
// from itself.
bool same(const StoreValue& a, const StoreValue& b) {
  return std::visit([&](const auto& v) { return sameStoreValue(a, v); }, b);
}

// What the key holds: the second byte's low bits pick the kind, the rest is the value's bytes.
StoreValue heldValue(std::uint8_t kind, std::string_view bytes) {
  // The remainder by 3 decides, so a byte of 7 gives a float (7 % 3 = 1).
  switch (kind % 3) {
    case 0: {
      std::int32_t i = 0;
      // With fewer than four bytes the rest of the number stays zero, and no bytes at all give 0.
      std::memcpy(&i, bytes.data(), std::min(bytes.size(), sizeof i));
      return i;
    }
    case 1: {
      float f = 0.0f;
      std::memcpy(&f, bytes.data(), std::min(bytes.size(), sizeof f));
      return f;
    }
    default:
      return std::string(bytes);
  }
}

// Passes when nothing was put aside, so it cannot notice a refusal that left no copy; a case that
// must have one checks for it separately.
void expectAsideIfRefused(const std::string& key, const StoreValue& held) {
  if (const std::optional<StoreValue> aside = store().value(key + ".bad"))
    if (!same(*aside, held)) finding("the refused value was not kept aside as it was");
}

// Runs one saved global through its check. The value is stored before the variable is created, and
// the check is set before the first value() call, so what valid sees has been through both. The
// valid argument states the allowed values a second time, so the check is not its own judge.
template <class T>
void global(const StoreValue& held, typename ecs::GlobalVariable<T>::Check check, auto valid) {
  store().deleteAll();
  const std::string id = "00000000000000000000000000000002";
  const std::string key = ecs::savedGlobalKey(id);
  store().setValue(key, held);
  ecs::World w;
  auto& v = w.globals().create<ecs::GlobalVariable<T>>("fuzz", id, T{}, true);
  if (check) v.setCheck(std::move(check));
  if (!valid(v.value())) finding("a saved global holds a value its check refuses");
  expectAsideIfRefused(key, held);
}

}  // namespace

// The first byte picks the reader, the second the kind of value, the rest are its bytes; two bytes
// alone give a zero or an empty text. Every case empties the store first, or a ".bad" copy left by
// an earlier input would be compared with this one's value.
void fuzzSavedChecks(const std::uint8_t* data, std::size_t size) {
  prepare();
  if (size < 2) return;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const StoreValue held = heldValue(data[1], bytes);
  switch (data[0] % 8) {
    case 0: {
      store().deleteAll();
      store().setValue("fuzz.level", held);
      // Both ends are allowed: a held 100 may come back, a held 101 may not.
      const std::int32_t level = saved::readInt("fuzz.level", 0, 0, 100);
      if (level < 0 || level > 100) finding("an integer key read outside its range");
      expectAsideIfRefused("fuzz.level", held);
      break;
    }
    case 1:
      global<float>(
          held, [](float& v) { return saved::checkRange(v, 0.0f, 100.0f, 0.0f); },
          [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 100.0f; });
      break;
    case 2:
      global<std::vector<float>>(
          held,
          [](std::vector<float>& p) {
            return game::checkSavedBoatPosition(p, glm::vec3(-10.0f), glm::vec3(10.0f));
          },
          [](const std::vector<float>& p) {
            // Empty is the variable's default, T{}, so it is allowed; otherwise there must be
            // exactly three coordinates.
            if (p.empty()) return true;
            if (p.size() != 3) return false;
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // too.
            for (float x : p)
              if (!(x >= -10.0f && x <= 10.0f)) return false;
            return true;
          });
      break;
    case 3: {
      store().deleteAll();
      // The digits must equal the id given to create below; otherwise the wallet would not look at
      // the held value and the case would test nothing.
      const std::string key = "GV_00000000000000000000000000000003";
      store().setValue(key, held);
      ecs::World w;
      auto& wallet = w.globals().create<game::CurrencyVariable>("fuzz", "00000000000000000000000000000003",
                                                                game::CurrencyDictionary{}, true);
      wallet.value().forEach([](game::Currency::Type t, const game::CurrencyData& d) {
        // Compared as a plain number, since an enum variable can carry a value that none of its
        // names has.
        const int n = static_cast<int>(t);
        if (n < 0 || n >= game::Currency::typeCount) finding("a wallet holds a type none of the game's");
        if (!std::isfinite(d.value) || d.value < 0.0f) finding("a wallet holds a damaged amount");
      });
      expectAsideIfRefused(key, held);
      break;
    }
    case 4: {
      store().deleteAll();
      const std::string key = "GV_00000000000000000000000000000004";
      store().setValue(key, held);
      ecs::World w;
      auto& cargo = w.globals().create<game::FishListVariable>("fuzz", "00000000000000000000000000000004", true);
      // The capacity given here and the 18 in the length test below belong together.
      cargo.setCheck([](game::FishList& f) { return game::checkCargo(f, 18.0f); });
      if (cargo.value().size() > 18) finding("a cargo longer than its hold");
      for (const game::FishComponent& f : cargo.value()) {
        if (f.size < 1 || !std::isfinite(f.exp) || f.exp < 0.0f) finding("a damaged fish in the cargo");
        for (const game::Cost& c : f.cost)
          if (!std::isfinite(c.value) || c.value < 0.0f) finding("a damaged cost in the cargo");
      }
      expectAsideIfRefused(key, held);
      break;
    }
    case 6: {
      // A bought gate's purchase time: a date, "none", or refused and counted as not bought.
      store().deleteAll();
      const std::string key = game::gateSaveKey(7);
      store().setValue(key, held);
      // An empty result is right in two cases only: the text "none", or a refused value that has
      // its copy aside.
      const std::optional<double> bought = game::readGateBuyTime(7);
      if (bought && !(std::isfinite(*bought) && *bought >= 0.0)) finding("a gate bought at no time of the calendar");
      const std::string* text = std::get_if<std::string>(&held);
      // The missing copy has to be looked for here, because expectAsideIfRefused accepts its
      // absence. A held integer that gives no time, for example, needs a copy.
      if (!bought && !(text != nullptr && *text == "none") && !store().value(key + ".bad"))
        finding("a refused purchase time was not kept aside");
      expectAsideIfRefused(key, held);
      break;
    }
    case 7: {
      // A mine's store and its last crediting (seconds from the year 1).
      store().deleteAll();
      game::MineComponent mine;
      mine.mineName = "MineFuzz";
      // One value goes under both keys, so the same bytes are tried as an amount and as a time.
      store().setValue(mine.valueKey(), held);
      store().setValue(mine.lastKey(), held);
      const float value = mine.currentValue();
      if (!std::isfinite(value) || value < 0.0f) finding("a mine holds a damaged amount");
      const double last = mine.last();
      // The upper bound is the calendar's last tick turned into seconds, the unit last() is
      // compared in. The negated form also catches a NaN.
      if (!(last >= 0.0 && last <= static_cast<double>(DateTime::maxTicks / DateTime::ticksPerSecond)))
        finding("a mine last credited outside the calendar");
      expectAsideIfRefused(mine.valueKey(), held);
      expectAsideIfRefused(mine.lastKey(), held);
      break;
    }
    // Only a remainder of 5 comes here, such as a first byte of 13. The spawner's time sits under
    // its guid and its fish count under the guid + "i", both holding the same value.
    default: {
      store().deleteAll();
      game::SpawnTimeComponent time;
      time.guid = "00000000-0000-0000-0000-000000000000";
      store().setValue(time.guid, held);
      store().setValue(time.guid + "i", held);
      const DateTime last = time.last();
      if (last.ticks < 0 || last.ticks > DateTime::maxTicks) finding("a spawner time outside the calendar");
      expectAsideIfRefused(time.guid, held);
      // The count is loaded from its key by this call, so it must come before fishCurrentCount()
      // is judged.
      time.loadFishCurrentCount();
      if (time.fishCurrentCount() < 0) finding("a negative spawner count");
      expectAsideIfRefused(time.guid + "i", held);
      break;
    }
  }
}

}  // namespace dh::fuzz
