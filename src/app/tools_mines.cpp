// `deephaul tools mine NAME [--from L] [--to L] [--csv]`: a mine kind's income, capacity and upgrade
// prices by level.
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "engine/core/number_text.hpp"
#include "game/economy/economy_tools.hpp"
#include "game/mines/mine_balance.hpp"

namespace dh::app {

namespace {

namespace tools = dh::game::economy_tools;

int levelArg(const std::string& text, const char* what, int hi) {
  const std::optional<int> v = parseInt(text, Culture::invariant());
  if (!v) throw UsageError(fmt::format("{}: \"{}\" is not a whole number", what, text));
  if (*v < 0 || *v > hi)
    throw UsageError(fmt::format("{}: {} is outside the range: a whole number from 0 to {}", what, *v, hi));
  return *v;
}

struct MineArgs {
  std::string name, from = "0", to;
  bool csv = false;
};

std::string mineRow(const game::MineKind& kind, int level, bool csv) {
  using game::MineBalance;
  const game::Cost& income = kind.incomePrice[static_cast<std::size_t>(level)];
  const game::Cost& capacity = kind.capacityPrice[static_cast<std::size_t>(level)];
  if (csv)
    return fmt::format("{},{},{},{},{},{},{}", level, tools::number(MineBalance::incomeValue(kind, level)),
                       tools::number(MineBalance::capacityValue(kind, level)), tools::number(income.value),
                       game::currencyTypeName(income.type), tools::number(capacity.value),
                       game::currencyTypeName(capacity.type));
  return fmt::format(
      R"({{"level":{},"income":{},"capacity":{},"incomePrice":{{"{}":{}}},"capacityPrice":{{"{}":{}}}}})", level,
      tools::number(MineBalance::incomeValue(kind, level)), tools::number(MineBalance::capacityValue(kind, level)),
      game::currencyTypeName(income.type), tools::number(income.value), game::currencyTypeName(capacity.type),
      tools::number(capacity.value));
}

}  // namespace

void addMineTools(CLI::App& toolsApp) {
  auto args = std::make_shared<MineArgs>();
  std::string kinds;
  for (const std::string& n : game::MineBalance::kindNames()) kinds += (kinds.empty() ? "" : ", ") + n;
  CLI::App* mine = toolsApp.add_subcommand("mine", "a mine kind's income, capacity and upgrade prices, one row per level");
  mine->add_option("name", args->name, "the mine's name: " + kinds + "; any other name is the common table")
      ->required()
      ->type_name("NAME");
  mine->add_option("--from", args->from, "first level (default 0)")->type_name("LEVEL");
  mine->add_option("--to", args->to, "last level (default the kind's highest)")->type_name("LEVEL");
  mine->add_flag("--csv", args->csv, "comma-separated rows with a header, for a spreadsheet");
  mine->callback([args] {
    const game::MineKind& kind = game::MineBalance::kind(args->name);
    const int from = levelArg(args->from, "--from", kind.maxLevel);
    const int to = args->to.empty() ? kind.maxLevel : levelArg(args->to, "--to", kind.maxLevel);
    if (to < from) throw UsageError("--to must not be below --from");
    if (args->csv) std::printf("level,income,capacity,incomePrice,incomeCurrency,capacityPrice,capacityCurrency\n");
    for (int level = from; level <= to; ++level) std::printf("%s\n", mineRow(kind, level, args->csv).c_str());
  });
}

}  // namespace dh::app
