#pragma once
// The records the designer tools print (`deephaul tools stat|boat|medal|frozen|fish`), one line
// each. Numbers are the 32-bit results (see number()); prices list their
// currencies by name, in the price's order. Unknown names throw std::invalid_argument.
#include <string>
#include <string_view>
#include <vector>

#include "game/fish/fish_provider.hpp"
#include "game/state/currency.hpp"
#include "game/state/stat_types.hpp"

namespace dh::game::economy_tools {

// Whole numbers below 10^15 with all their digits, other values in the shortest text that reads
// back as the same float; "Infinity", "-Infinity", "NaN" as JSON strings.
[[nodiscard]] std::string number(float value);
// {"Money":123,"SpecialFish4":3}
[[nodiscard]] std::string priceJson(const Price& price);

// {"stat":…,"level":…,"value":…,"price":{…}}
[[nodiscard]] std::string statRecord(buy_types::StatType stat, int level);
// level,value,price with the price as Type=amount pairs separated by ';'.
[[nodiscard]] std::string statCsvHeader();
[[nodiscard]] std::string statCsvRow(buy_types::StatType stat, int level);

// {"value":…} for a value function, {"price":{…}} for a cost function of BoatBalance. Functions
// without a boat argument ignore `boatLvl`.
[[nodiscard]] std::string boatRecord(std::string_view function, int level, int boatLvl);
// The function names boatRecord and medalRecord know, sorted (for the tools' help and messages).
[[nodiscard]] std::vector<std::string> boatFunctionNames();
[[nodiscard]] std::vector<std::string> medalFunctionNames();
// {"value":…}
[[nodiscard]] std::string medalRecord(std::string_view function, int level, int tier);
// {"level":…,"start":…,"cap":…,"isMax":…}
[[nodiscard]] std::string frozenRecord(float fraction);
// Runs Generate on `provider` and prints the fields it writes.
[[nodiscard]] std::string fishRecord(FishProvider provider);

}  // namespace dh::game::economy_tools
