// `deephaul tools format|nice|large|stat|stat-table|boat|medal|frozen|fish`: the economy's numbers
// as the game computes them, one line per call.
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/commands.hpp"
#include "engine/core/culture.hpp"
#include "engine/core/number_text.hpp"
#include "game/economy/balance.hpp"
#include "game/economy/economy_tools.hpp"
#include "game/fish/fish_provider.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/to_large_numbers.hpp"

namespace dh::app {

namespace {

namespace tools = dh::game::economy_tools;

float floatArg(const std::string& text, const char* what) {
  if (auto v = parseFloat(text, Culture::invariant())) return *v;
  throw UsageError(std::string(what) + ": \"" + text + "\" is not a number");
}

int intArg(const std::string& text, const char* what) {
  if (auto v = parseInt(text, Culture::invariant())) return *v;
  throw UsageError(std::string(what) + ": \"" + text + "\" is not a whole number");
}

game::buy_types::StatType statArg(const std::string& name) {
  auto stat = game::parseStatType(name);
  if (!stat || *stat == game::buy_types::StatType::none) throw UsageError("unknown stat \"" + name + "\"");
  return *stat;
}

void printLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
}

// Runs a tool body, turning the balance's own errors (an unknown function) into usage errors.
template <class F>
void guarded(F&& body) {
  try {
    body();
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  } catch (const std::out_of_range& e) {
    throw UsageError(e.what());
  }
}

struct Args {
  std::string number, level, tier, fraction, function, boat = "0", stat, from = "0", to = "20", culture;
  std::string fishLevel, fishClass, size = "normal", season = "summer", caviar = "0", moneyKoef = "1",
                                    hpKoef = "1";
  bool eternity = false, asInt = false, noSpecialFish = false, csv = false;
};

}  // namespace

void addEconomyTools(CLI::App& toolsApp) {
  auto args = std::make_shared<Args>();

  CLI::App* format =
      toolsApp.add_subcommand("format", "an amount as the game shows it (FloatExtension.Format)");
  format->add_option("number", args->number)->required();
  format->add_flag("--eternity", args->eternity, "the format of endless amounts (EthernityFormat)");
  format->add_option("--culture", args->culture, "number culture of the text, e.g. de-DE")->type_name("NAME");
  format->callback([args] {
    const float v = floatArg(args->number, "number");
    std::optional<Culture> culture;
    if (!args->culture.empty()) {
      culture = Culture::named(args->culture);
      if (!culture) throw UsageError("unknown culture \"" + args->culture + "\"");
    }
    const Culture& c = culture ? *culture : Culture::current();
    printLine(args->eternity ? game::FloatExtension::EthernityFormat(v, c)
                             : game::FloatExtension::Format(v, c));
  });

  CLI::App* nice = toolsApp.add_subcommand("nice", "an amount rounded to a nice step (NiceNumber)");
  nice->add_option("number", args->number)->required();
  nice->callback([args] {
    printLine(tools::number(game::FloatExtension::NiceNumber(floatArg(args->number, "number"))));
  });

  CLI::App* large = toolsApp.add_subcommand("large", "the framework's short amount (ToLargeNumbers.Convert)");
  large->add_option("number", args->number)->required();
  large->add_flag("--int", args->asInt, "use the whole-number overload");
  large->callback([args] {
    printLine(args->asInt ? game::ToLargeNumbers::Convert(intArg(args->number, "number"))
                          : game::ToLargeNumbers::Convert(floatArg(args->number, "number")));
  });

  auto applyNoSpecialFish = [args] {
    if (args->noSpecialFish) game::balanceSources().testNoSpecialFish = [] { return true; };
  };

  CLI::App* stat = toolsApp.add_subcommand("stat", "a stat's value and next-level price (Balance)");
  stat->add_option("stat", args->stat, "a BuyStatEventEnum.StatType name")->required();
  stat->add_option("level", args->level)->required();
  stat->add_flag("--no-special-fish", args->noSpecialFish, "prices of the no-special-fish cohort");
  stat->callback([args, applyNoSpecialFish] {
    const auto type = statArg(args->stat);
    const int level = intArg(args->level, "level");
    applyNoSpecialFish();
    guarded([&] { printLine(tools::statRecord(type, level)); });
  });

  CLI::App* table = toolsApp.add_subcommand("stat-table", "a stat's values and prices, one row per level");
  table->add_option("stat", args->stat, "a BuyStatEventEnum.StatType name")->required();
  table->add_option("--from", args->from, "first level (default 0)");
  table->add_option("--to", args->to, "last level (default 20)");
  table->add_flag("--csv", args->csv, "comma-separated rows with a header");
  table->add_flag("--no-special-fish", args->noSpecialFish, "prices of the no-special-fish cohort");
  table->callback([args, applyNoSpecialFish] {
    const auto type = statArg(args->stat);
    const int from = intArg(args->from, "--from");
    const int to = intArg(args->to, "--to");
    if (to < from) throw UsageError("--to must not be below --from");
    applyNoSpecialFish();
    guarded([&] {
      if (args->csv) printLine(tools::statCsvHeader());
      for (int level = from; level <= to; ++level) {
        printLine(args->csv ? tools::statCsvRow(type, level) : tools::statRecord(type, level));
      }
    });
  });

  CLI::App* boat = toolsApp.add_subcommand("boat", "a market attribute's value or price (BoatBalance)");
  boat->add_option("function", args->function, "a BoatBalance function name")->required();
  boat->add_option("level", args->level)->required();
  boat->add_option("--boat", args->boat, "boat evolution level (default 0)");
  boat->callback([args] {
    const int level = intArg(args->level, "level");
    const int boatLvl = intArg(args->boat, "--boat");
    guarded([&] { printLine(tools::boatRecord(args->function, level, boatLvl)); });
  });

  CLI::App* medal = toolsApp.add_subcommand("medal", "a medal bonus (BalanceMedal)");
  medal->add_option("function", args->function, "a BalanceMedal function name")->required();
  medal->add_option("level", args->level)->required();
  medal->add_option("tier", args->tier, "1 bronze, 2 silver, 3 gold")->required();
  medal->callback([args] {
    const int level = intArg(args->level, "level");
    const int tier = intArg(args->tier, "tier");
    guarded([&] { printLine(tools::medalRecord(args->function, level, tier)); });
  });

  CLI::App* frozen =
      toolsApp.add_subcommand("frozen", "the cold level of a cold fraction (Balance.GetFrozenLvl)");
  frozen->add_option("fraction", args->fraction)->required();
  frozen->callback([args] { printLine(tools::frozenRecord(floatArg(args->fraction, "fraction"))); });

  CLI::App* fish =
      toolsApp.add_subcommand("fish", "a fish template's generated stats (FishProvider.Generate)");
  fish->add_option("--level", args->fishLevel, "the fish's level")->required();
  fish->add_option("--class", args->fishClass, "a FishMomementClasses name")->required();
  fish->add_option("--size", args->size, "normal, small or big (default normal)");
  fish->add_option("--season", args->season, "summer or winter (default summer)");
  fish->add_option("--caviar", args->caviar, "caviar in the value (default 0)");
  fish->add_option("--money-koef", args->moneyKoef, "factor on the money value (default 1)");
  fish->add_option("--hp-koef", args->hpKoef, "factor on health (default 1)");
  fish->callback([args] {
    game::FishProvider provider;
    provider.FishLvl = intArg(args->fishLevel, "--level");
    auto cls = game::parseFishMomementClass(args->fishClass);
    if (!cls) throw UsageError("unknown fish class \"" + args->fishClass + "\"");
    provider.component.FishClass = *cls;
    auto size = game::parseFishSizeClass(args->size);
    if (!size) throw UsageError("unknown size class \"" + args->size + "\" (normal, small or big)");
    provider.fishSizeClass = *size;
    if (args->season == "summer") {
      provider.component.season = game::FishSeason::summer;
    } else if (args->season == "winter") {
      provider.component.season = game::FishSeason::winter;
    } else {
      throw UsageError("unknown season \"" + args->season + "\" (summer or winter)");
    }
    provider.countCaviar = intArg(args->caviar, "--caviar");
    provider.plateMoneyKoef = floatArg(args->moneyKoef, "--money-koef");
    provider.plateHPKoef = floatArg(args->hpKoef, "--hp-koef");
    printLine(tools::fishRecord(provider));
  });
}

}  // namespace dh::app
