// `deephaul tools format|nice|large|stat|stat-table|boat|medal|frozen|fish`: the economy's numbers
// as the game computes them, one line per call.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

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

// Lengths are compared first, so the loop can index both texts. The casts matter because tolower
// is undefined for negative char values.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The command line may carry a leading space that keeps "-inf" or "-.5" a value (see main.cpp).
std::string trimmed(const std::string& text) {
  // Only leading spaces go: " -.5" becomes "-.5", while a trailing space stays for the number
  // parser to judge. Text of nothing but spaces becomes empty.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// One rule for every number a tool reads: the invariant culture and a finite value. Infinity and
// NaN are what a formula makes of a mistake, never an input worth computing with.
float floatArg(const std::string& text, const char* what) {
  const std::string t = trimmed(text);
  const std::optional<float> v = parseFloat(t, Culture::invariant());
  // The second, wider reading only helps to choose the message. Text that either width reads as
  // infinite or NaN, or that spells inf in any case, is reported as not finite; everything else
  // that failed is reported as not a number.
  const std::optional<double> wide = parseDouble(t, Culture::invariant());
  if (v && std::isfinite(*v)) return *v;
  if (v || (wide && !std::isfinite(*wide)) || equalsIgnoringCase(t, "inf") || equalsIgnoringCase(t, "-inf"))
    throw UsageError(std::string(what) + ": \"" + t + "\" is not a finite number");
  throw UsageError(std::string(what) + ": \"" + t + "\" is not a number");
}

int intArg(const std::string& text, const char* what) {
  const std::string t = trimmed(text);
  if (auto v = parseInt(t, Culture::invariant())) return *v;
  throw UsageError(std::string(what) + ": \"" + t + "\" is not a whole number");
}

// The highest level the tools compute: far above any level a player reaches, and where the balance's
// prices have long left the range of a float.
constexpr int maxLevel = 10'000;

// A whole number within what its help says; outside it the formulas give values no game can hold
// (a negative level's price, a tier with no medal).
int intArg(const std::string& text, const char* what, int lo, int hi) {
  // Text that is no whole number fails here with its own message before the range is looked at.
  // Both ends are allowed: with 0 to 10000, both 0 and 10000 pass and -1 does not.
  const int v = intArg(text, what);
  if (v < lo || v > hi)
    throw UsageError(fmt::format("{}: {} is outside the range: a whole number from {} to {}", what, v, lo, hi));
  return v;
}

float floatArg(const std::string& text, const char* what, float lo, float hi, const char* range) {
  // The two-argument form has already refused NaN, which would otherwise slip through, since both
  // comparisons below are false for it.
  const float v = floatArg(text, what);
  // `range` is only the wording of the message and is not derived from `lo` and `hi`, so a changed
  // limit needs its text changed too. The message quotes what was typed, not the rounded float.
  if (v < lo || v > hi)
    throw UsageError(fmt::format("{}: {} is outside the range: {}", what, trimmed(text), range));
  return v;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// `name` among `names`: exactly, or ignoring case when no two names differ only by case (then a
// designer's "Speed" is the game's "speed").
std::optional<std::string> findName(const std::vector<std::string>& names, const std::string& name) {
  // The exact pass comes first so that a correctly spelled name wins even beside a twin in another
  // case. With "Speed" and "speed" in the list, "speed" is found here, while "SPEED" matches both
  // below and gives nothing.
  for (const std::string& n : names)
    if (n == name) return n;
  std::optional<std::string> found;
  for (const std::string& n : names)
    if (equalsIgnoringCase(n, name)) {
      if (found) return std::nullopt;  // two candidates: only the exact spelling is clear
      found = n;
    }
  return found;
}

// Returns the spelling from the list, not the one typed, so callers can compare it or hand it to a
// parser that minds case. An ambiguous name gets the same error as an unknown one, and the list in
// the message shows the choices.
std::string nameArg(const std::vector<std::string>& names, const std::string& name, const char* what) {
  if (auto n = findName(names, name)) return *n;
  throw UsageError("unknown " + std::string(what) + " \"" + name + "\" (one of: " + joined(names) + ")");
}

std::vector<std::string> statNames() {
  std::vector<std::string> names;
  // Walks the enum by number, so its values must run from 0 to statTypeCount - 1 without gaps.
  // `none` is left out and therefore cannot be asked for on the command line.
  for (int i = 0; i < game::buy_types::statTypeCount; ++i) {
    const auto type = static_cast<game::buy_types::StatType>(i);
    if (type != game::buy_types::StatType::none) names.emplace_back(game::statTypeName(type));
  }
  return names;
}

std::vector<std::string> fishClassNames() {
  std::vector<std::string> names;
  // There is no count to stop at: the first value with an empty name ends the list. Every class
  // therefore needs a name, as one without would hide all classes after it from the help and from
  // --class.
  for (int i = 0;; ++i) {
    const std::string_view n = game::fishMomementClassName(static_cast<game::FishMomementClasses>(i));
    if (n.empty()) break;
    names.emplace_back(n);
  }
  return names;
}

game::buy_types::StatType statArg(const std::string& name) {
  // The result is dereferenced at once, which relies on parseStatType reading back every name that
  // statTypeName gives. A stat added to one must be added to the other.
  return *game::parseStatType(nameArg(statNames(), name, "stat"));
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
    // Only these two exception types are turned into usage errors; any other leaves guarded
    // unchanged.
    throw UsageError(e.what());
  } catch (const std::out_of_range& e) {
    throw UsageError(e.what());
  }
}

// A fish's factors: a money factor of 0 makes a worthless fish, but health must stay above 0, or
// the fish is caught before it is hooked. A thousandfold fish is already far outside any balance.
constexpr float maxKoef = 1000.0f;
// This limit and the one above are repeated as text in the two range strings below, which appear
// in both the help and the errors. Keep them in step.
constexpr float minHpKoef = 0.001f;
constexpr const char* koefRange = "a number from 0 to 1000";
constexpr const char* hpKoefRange = "a number from 0.001 to 1000";
constexpr int maxCaviar = 1'000'000;

// One object serves all the tools here, and several of them bind the same field, such as `number`
// or `level`. That works because `tools` accepts a single subcommand per run. Values are kept as
// text so that floatArg, intArg and nameArg check them under one set of rules; the defaults are
// text for the same reason and pass the same checks.
struct Args {
  std::string number, level, tier, fraction, function, boat = "0", stat, from = "0", to = "20", culture;
  std::string fishLevel, fishClass, size = "normal", season = "summer", caviar = "0", moneyKoef = "1",
                                    hpKoef = "1";
  bool eternity = false, asInt = false, noSpecialFish = false, csv = false;
};

}  // namespace

void addEconomyTools(CLI::App& toolsApp) {
  // Options are bound by reference and filled during parsing, after this function has returned.
  // Each callback holds a copy of the pointer, which keeps the fields alive until then.
  auto args = std::make_shared<Args>();
  const std::string amount = "the amount: digits with a dot for decimals, e.g. 1500, 2.5 or 3e9";

  CLI::App* format =
      toolsApp.add_subcommand("format", "an amount as the game shows it on screen (1.5K, 2.3M, ...)");
  format->add_option("number", args->number, amount)->required()->type_name("AMOUNT");
  format->add_flag("--eternity", args->eternity, "the form of amounts that grow without end");
  format
      ->add_option("--culture", args->culture, "number culture of the text, e.g. de-DE (default: the run's)")
      ->type_name("NAME");
  format->callback([args] {
    // The amount is read with the invariant culture even when --culture is given: with de-DE the
    // input is still 2.5 with a dot, and only the printed text follows the culture.
    const float v = floatArg(args->number, "number");
    // Declared outside the if so that a named culture lives until the line is printed. When it
    // stays empty, the run's current culture is used.
    std::optional<Culture> culture;
    if (!args->culture.empty()) {
      culture = Culture::named(args->culture);
      if (!culture)
        throw UsageError("unknown culture \"" + args->culture + "\" (try e.g. en-US, de-DE, fr-FR)");
    }
    const Culture& c = culture ? *culture : Culture::current();
    printLine(args->eternity ? game::FloatExtension::EthernityFormat(v, c)
                             : game::FloatExtension::Format(v, c));
  });

  CLI::App* nice =
      toolsApp.add_subcommand("nice", "an amount rounded to the nearest nice step, as prices are");
  nice->add_option("number", args->number, amount)->required()->type_name("AMOUNT");
  nice->callback([args] {
    // NiceNumber does the rounding; the result is then printed through the tools' own number text,
    // not the on-screen form that `format` uses.
    printLine(tools::number(game::FloatExtension::NiceNumber(floatArg(args->number, "number"))));
  });

  CLI::App* large =
      toolsApp.add_subcommand("large", "an amount in the short form of counters and labels (1.5K, 2M)");
  large->add_option("number", args->number, amount)->required()->type_name("AMOUNT");
  large->add_flag("--int", args->asInt, "read the amount as a whole number (the form of whole counters)");
  large->callback([args] {
    // The flag picks between two overloads of Convert, one for int and one for float. With --int
    // the text must pass intArg, so it has to be a whole number that fits an int.
    printLine(args->asInt ? game::ToLargeNumbers::Convert(intArg(args->number, "number"))
                          : game::ToLargeNumbers::Convert(floatArg(args->number, "number")));
  });

  // Replaces the balance's source for this question with one that answers true; without the flag
  // the source is left alone. The callbacks must call it before they compute a price, or the flag
  // would have no effect on that price. They copy this lambda, since the local variable is gone by
  // the time they run.
  auto applyNoSpecialFish = [args] {
    if (args->noSpecialFish) game::balanceSources().testNoSpecialFish = [] { return true; };
  };
  // Built once at registration from the same list that nameArg checks against, so the help and the
  // accepted names cannot drift apart.
  const std::string statHelp = "which stat, one of: " + joined(statNames()) + " (any case)";
  const std::string levelHelp = fmt::format("the level, a whole number from 0 to {}", maxLevel);
  const std::string cohortHelp = "prices for players who never caught a special fish";

  CLI::App* stat =
      toolsApp.add_subcommand("stat", "a stat's value at a level and the price of the next level");
  stat->add_option("stat", args->stat, statHelp)->required()->type_name("STAT");
  stat->add_option("level", args->level, levelHelp)->required()->type_name("LEVEL");
  stat->add_flag("--no-special-fish", args->noSpecialFish, cohortHelp);
  stat->callback([args, applyNoSpecialFish] {
    const auto type = statArg(args->stat);
    const int level = intArg(args->level, "level", 0, maxLevel);
    // Comes after the arguments are checked, so a wrong stat or level is reported before the
    // balance is touched, and before the record is computed.
    applyNoSpecialFish();
    guarded([&] { printLine(tools::statRecord(type, level)); });
  });

  CLI::App* table = toolsApp.add_subcommand("stat-table", "a stat's values and prices, one row per level");
  table->add_option("stat", args->stat, statHelp)->required()->type_name("STAT");
  table->add_option("--from", args->from, fmt::format("first level, from 0 to {} (default 0)", maxLevel))
      ->type_name("LEVEL");
  table->add_option("--to", args->to, fmt::format("last level, from 0 to {} (default 20)", maxLevel))
      ->type_name("LEVEL");
  table->add_flag("--csv", args->csv, "comma-separated rows with a header, for a spreadsheet");
  table->add_flag("--no-special-fish", args->noSpecialFish, cohortHelp);
  table->callback([args, applyNoSpecialFish] {
    const auto type = statArg(args->stat);
    const int from = intArg(args->from, "--from", 0, maxLevel);
    const int to = intArg(args->to, "--to", 0, maxLevel);
    // Equal ends are fine and give one row; the defaults 0 and 20 give 21 rows. Since --to stays
    // at 20 when it is left out, --from 30 alone is refused here.
    if (to < from) throw UsageError("--to must not be below --from");
    applyNoSpecialFish();
    // Rows are printed as they are computed, so if the balance throws at some level, the rows
    // before it are already out when the usage error follows.
    guarded([&] {
      if (args->csv) printLine(tools::statCsvHeader());
      for (int level = from; level <= to; ++level) {
        printLine(args->csv ? tools::statCsvRow(type, level) : tools::statRecord(type, level));
      }
    });
  });

  CLI::App* boat = toolsApp.add_subcommand("boat", "a boat market attribute's value or price at a level");
  boat->add_option("function", args->function,
                   "what to compute, one of: " + joined(tools::boatFunctionNames()) + " (any case)")
      ->required()
      ->type_name("WHAT");
  boat->add_option("level", args->level, fmt::format("the attribute's level, a whole number from 0 to {}", maxLevel))
      ->required()
      ->type_name("LEVEL");
  boat->add_option("--boat", args->boat, fmt::format("the boat's evolution level, from 0 to {} (default 0)", maxLevel))
      ->type_name("LEVEL");
  boat->callback([args] {
    // The same list feeds the help text and this check, and the listed spelling is what boatRecord
    // receives, whatever case was typed.
    const std::string function = nameArg(tools::boatFunctionNames(), args->function, "boat attribute");
    const int level = intArg(args->level, "level", 0, maxLevel);
    // An omitted --boat arrives as the text "0" and takes the same path as a typed value.
    const int boatLvl = intArg(args->boat, "--boat", 0, maxLevel);
    guarded([&] { printLine(tools::boatRecord(function, level, boatLvl)); });
  });

  CLI::App* medal = toolsApp.add_subcommand("medal", "the bonus a medal gives at a level");
  medal
      ->add_option("function", args->function,
                   "what to compute, one of: " + joined(tools::medalFunctionNames()) + " (any case)")
      ->required()
      ->type_name("WHAT");
  medal->add_option("level", args->level, fmt::format("the medal's level, a whole number from 0 to {}", maxLevel))
      ->required()
      ->type_name("LEVEL");
  medal->add_option("tier", args->tier, "the medal: 1 bronze, 2 silver, 3 gold")
      ->required()
      ->type_name("TIER");
  medal->callback([args] {
    const std::string function = nameArg(tools::medalFunctionNames(), args->function, "medal bonus");
    const int level = intArg(args->level, "level", 0, maxLevel);
    // Tiers start at 1, unlike levels, so 0 is refused here and never reaches medalRecord.
    const int tier = intArg(args->tier, "tier", 1, 3);
    guarded([&] { printLine(tools::medalRecord(function, level, tier)); });
  });

  CLI::App* frozen = toolsApp.add_subcommand("frozen", "the cold level the boat reaches at a share of cold");
  frozen->add_option("fraction", args->fraction, "the share of cold, from 0 (warm) to 1 (frozen)")
      ->required()
      ->type_name("SHARE");
  frozen->callback([args] {
    // Both ends count as valid shares. A percentage is not converted: 50 is refused as outside the
    // range, and half has to be given as 0.5.
    printLine(tools::frozenRecord(floatArg(args->fraction, "fraction", 0.0f, 1.0f, "a number from 0 to 1")));
  });

  CLI::App* fish = toolsApp.add_subcommand("fish", "the stats the game generates for a fish");
  fish->add_option("--level", args->fishLevel, fmt::format("the fish's level, a whole number from 0 to {}", maxLevel))
      ->required()
      ->type_name("LEVEL");
  fish->add_option("--class", args->fishClass,
                   "how the fish moves, one of: " + joined(fishClassNames()) + " (any case)")
      ->required()
      ->type_name("CLASS");
  fish->add_option("--size", args->size, "normal, small or big (default normal)")->type_name("SIZE");
  fish->add_option("--season", args->season, "summer or winter (default summer)")->type_name("SEASON");
  fish->add_option("--caviar", args->caviar,
                   fmt::format("caviar counted in the value, a whole number from 0 to {} (default 0)", maxCaviar))
      ->type_name("N");
  fish->add_option("--money-koef", args->moneyKoef, std::string("factor on the money value, ") + koefRange + " (default 1)")
      ->type_name("FACTOR");
  fish->add_option("--hp-koef", args->hpKoef, std::string("factor on health, ") + hpKoefRange + " (default 1)")
      ->type_name("FACTOR");
  fish->callback([args] {
    // A fresh provider is filled field by field and handed over last, because fishRecord works
    // from the whole object. The first bad argument throws, so nothing is printed for a
    // half-filled fish. Fields not set here keep the values the provider starts with.
    game::FishProvider provider;
    provider.FishLvl = intArg(args->fishLevel, "--level", 0, maxLevel);
    const std::string cls = nameArg(fishClassNames(), args->fishClass, "fish class");
    // As with the stats, the parser has to know every name that fishClassNames lists, because its
    // result is dereferenced directly.
    provider.component.FishClass = *game::parseFishMomementClass(cls);
    provider.fishSizeClass =
        *game::parseFishSizeClass(nameArg({"normal", "small", "big"}, args->size, "size class"));
    const std::string season = nameArg({"summer", "winter"}, args->season, "season");
    // nameArg has already cut the choice down to two exact spellings, so "Summer" arrives as
    // "summer" and anything else can only be winter.
    provider.component.season = season == "summer" ? game::FishSeason::summer : game::FishSeason::winter;
    provider.countCaviar = intArg(args->caviar, "--caviar", 0, maxCaviar);
    provider.plateMoneyKoef = floatArg(args->moneyKoef, "--money-koef", 0.0f, maxKoef, koefRange);
    // The lower limit differs from the money factor above: 0 passes there, but here it fails with
    // "0 is outside the range: a number from 0.001 to 1000".
    provider.plateHPKoef = floatArg(args->hpKoef, "--hp-koef", minHpKoef, maxKoef, hpKoefRange);
    printLine(tools::fishRecord(provider));
  });
}

}  // namespace dh::app
