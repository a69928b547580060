// `deephaul tools mine NAME [--from L] [--to L] [--csv]`: a mine kind's income, capacity and upgrade
// prices by level.
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <variant>

#include "app/commands.hpp"
#include "app/content_types.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/number_text.hpp"
#include "engine/render/image.hpp"
#include "game/economy/attribute.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/store/device_store.hpp"
#include "engine/store/store_snapshot.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/economy/economy_tools.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/mines/mine_balance.hpp"
#include "game/mines/mine_components.hpp"
#include "game/mines/resource_income_helper.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::app {

namespace {

namespace tools = dh::game::economy_tools;

// The upper bound comes before the lower one because only the lower has a default. A mine's levels
// use 0 to the kind's highest; balance-sim passes 1440 and 1, so "0" and "1441" are both refused.
// Text that does not parse and a number out of range get different messages, each naming the
// option through what.
int levelArg(const std::string& text, const char* what, int hi, int lo = 0) {
  const std::optional<int> v = parseInt(text, Culture::invariant());
  if (!v) throw UsageError(fmt::format("{}: \"{}\" is not a whole number", what, text));
  if (*v < lo || *v > hi)
    throw UsageError(fmt::format("{}: {} is outside the range: a whole number from {} to {}", what, *v, lo, hi));
  return *v;
}

// The levels stay text until the callback runs, because the allowed range depends on the mine
// kind, which is not known while the options are parsed. An empty "to" means the kind's highest
// level.
struct MineArgs {
  std::string name, from = "0", to;
  bool csv = false;
};

// The level indexes both price lists with no check of its own. The caller must pass one from 0 to
// kind.maxLevel, which levelArg ensures for the mine command.
std::string mineRow(const game::MineKind& kind, int level, bool csv) {
  using game::MineBalance;
  const game::Cost& income = kind.incomePrice[static_cast<std::size_t>(level)];
  const game::Cost& capacity = kind.capacityPrice[static_cast<std::size_t>(level)];
  // The column order here must match the header printed by the mine command. A price takes two
  // columns, the amount and then its currency.
  if (csv)
    return fmt::format("{},{},{},{},{},{},{}", level, tools::number(MineBalance::incomeValue(kind, level)),
                       tools::number(MineBalance::capacityValue(kind, level)), tools::number(income.value),
                       game::currencyTypeName(income.type), tools::number(capacity.value),
                       game::currencyTypeName(capacity.type));
  // In JSON the currency is the key of its price instead of a field of its own. Doubled braces are
  // fmt's escape for one literal brace. Names are inserted unescaped, so they must not hold quotes
  // or backslashes.
  return fmt::format(
      R"({{"level":{},"income":{},"capacity":{},"incomePrice":{{"{}":{}}},"capacityPrice":{{"{}":{}}}}})", level,
      tools::number(MineBalance::incomeValue(kind, level)), tools::number(MineBalance::capacityValue(kind, level)),
      game::currencyTypeName(income.type), tools::number(income.value), game::currencyTypeName(capacity.type),
      tools::number(capacity.value));
}

}  // namespace

// The game started headless on a fresh store in memory; nullptr when it did not come up.
std::unique_ptr<Runtime> startHeadless() {
  // The caller must have installed its store with setStore before this point, since the game comes
  // up on whichever store is set.
  registerContentTypes();
  RuntimeOptions options;
  options.contentDirectory = contentDirectory();
  auto runtime = std::make_unique<Runtime>(options);
  runtime->scenes().loadScene("boot");
  // Readiness is tested after each frame, for 600 frames at most. It takes the boat, its
  // initialized marker and the income helper together, so callers may dereference
  // ResourceIncomeHelper::instance once they hold a non-null runtime.
  for (int i = 0; i < 600; ++i) {
    runtime->step();
    SceneObject* boat = runtime->graph().find("Boat");
    if (boat != nullptr && runtime->world().has<game::InitializedMarker>(boat->entity()) &&
        game::ResourceIncomeHelper::instance != nullptr)
      return runtime;
  }
  // The half-started runtime is destroyed on this return. Callers turn the null into a UsageError
  // with their own wording.
  return nullptr;
}

// The saved game as the estimate sees it: the real scenes started headless on a copy of the saved
// progress in memory (the file is only read), then one estimate.
nlohmann::ordered_json incomeOf(const std::filesystem::path& dataDir) {
  namespace fs = std::filesystem;
  const fs::path file = defaultStoreFile(dataDir);
  // With an error code these checks do not throw: a folder that cannot be examined counts as
  // missing. A folder without a store file is accepted, and the estimate is then that of a new
  // game.
  std::error_code ec;
  if (!fs::is_directory(dataDir, ec)) throw UsageError("no data folder at " + dataDir.string());
  MemoryStore copy;
  if (fs::exists(file, ec)) {
    std::vector<StoreRow> rows;
    try {
      // A read failure becomes a UsageError, so a damaged save is reported like a bad argument.
      rows = readStoreSnapshot(file);
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
    for (const StoreRow& r : rows)
      if (r.value)
        std::visit(
            [&](const auto& v) {
              using V = std::decay_t<decltype(v)>;
              // The stored type picks the setter, so an integer stays an integer and a float stays
              // a float in the copy. Whatever is neither goes in as a string. Rows without a value
              // are left out.
              if constexpr (std::is_same_v<V, std::int32_t>)
                copy.setInt(r.key, v);
              else if constexpr (std::is_same_v<V, float>)
                copy.setFloat(r.key, v);
              else
                copy.setString(r.key, v);
            },
            *r.value);
  }
  // The store is installed before the game starts, so that start-up finds the saved progress. The
  // declaration order matters: locals are destroyed in reverse, so on an early throw the runtime
  // goes first, then the global store pointer is cleared, and the copy it pointed to goes last.
  setStore(&copy);
  struct Reset {
    ~Reset() { setStore(nullptr); }
  } reset;
  log::Capture quiet;
  std::unique_ptr<Runtime> runtime = startHeadless();
  if (!runtime) throw UsageError("the game did not start from " + dataDir.string());
  game::ResourceIncomeHelper& helper = *game::ResourceIncomeHelper::instance;
  // Estimate has to succeed before the results are read: cachedPrice, cachedExp and the providers'
  // moneyPredictive are taken from the helper just below.
  if (!helper.Estimate(runtime->world())) throw UsageError("the sea has no base: no estimate");
  nlohmann::ordered_json out;
  // Currencies that earn nothing are left out, so a game without income gives an empty object here
  // and not a list of zeros.
  nlohmann::ordered_json perMinute = nlohmann::ordered_json::object();
  for (const game::Cost& c : helper.cachedPrice)
    if (c.value != 0.0f) perMinute[std::string(game::currencyTypeName(c.type))] = c.value;
  out["perMinute"] = perMinute;
  out["expPerMinute"] = helper.cachedExp;
  nlohmann::ordered_json spawners = nlohmann::ordered_json::array();
  for (const auto& d : helper.spawners())
    if (d.provider != nullptr)
      spawners.push_back({{"spawner", d.provider->object().path()}, {"moneyPerMinute", d.provider->moneyPredictive}});
  out["spawners"] = spawners;
  // The game quits and its tweens are killed while the runtime still exists, and the runtime is
  // then destroyed while the store is still installed. Keep this order: the tween manager is
  // reached through a global function and is not a local that goes away with the runtime.
  runtime->quit();
  tween::tweens().killAll();
  runtime.reset();
  return out;
}

// One point of the simulation. The two mine lists are parallel and follow the order of the mines
// list in runBalanceSim; the chart and the CSV look values up by index, so a missing value is
// stored as zero and not skipped.
struct SimSample {
  float minute = 0.0f;
  std::vector<float> wallet;  // by kCharted
  int boatLevel = 0;
  int statLevels = 0;
  std::vector<int> mineLevels;
  std::vector<float> mineIncomes;
};

// This order fixes the wallet columns of the CSV, the first chart series and the indexes of
// SimSample::wallet.
constexpr game::Currency::Type kCharted[] = {game::Currency::Type::Money, game::Currency::Type::Caviar,
                                             game::Currency::Type::Metall1, game::Currency::Type::Metall2,
                                             game::Currency::Type::Metall3};

// Bresenham's line in integers, both ends included. dy is kept negative, so one error term serves
// both axes and all directions. From (0,0) to (3,1): dx is 3, dy is -1 and err starts at 2, and
// the pixels set are (0,0), (1,0), (2,1) and (3,1).
void drawLine(render::Image& image, int x0, int y0, int x1, int y1, render::Rgba c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    // Clipping is done per pixel: points outside the image are skipped but the walk goes on, so a
    // line that leaves the picture still reaches its end and the loop stops.
    if (x0 >= 0 && y0 >= 0 && x0 < image.width && y0 < image.height) image.set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // e2 is taken once, before err changes, so both tests judge the same error and a diagonal step
    // can move x and y in one pass.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// Each series scaled to its own largest value, over the simulated minutes.
void drawSimChart(const std::filesystem::path& file, const std::vector<SimSample>& samples,
                  const std::vector<std::function<float(const SimSample&)>>& series) {
  constexpr int W = 1000, H = 500, pad = 20;
  render::Image image(W, H, render::Rgba{16, 38, 61, 255});
  const render::Rgba colours[] = {{242, 193, 78, 255},  {126, 224, 129, 255}, {238, 66, 102, 255}, {91, 127, 166, 255},
                          {185, 196, 206, 255}, {138, 107, 209, 255}, {46, 158, 91, 255},  {201, 154, 46, 255}};
  // At least one minute, so that the division for x cannot be by zero.
  const float last = samples.empty() ? 1.0f : std::max(samples.back().minute, 1.0f);
  for (std::size_t k = 0; k < series.size(); ++k) {
    float top = 0.0f;
    for (const SimSample& s : samples) top = std::max(top, series[k](s));
    // A series that never rises above zero is not drawn, which also avoids dividing by a zero top.
    if (!(top > 0.0f)) continue;
    int px = -1, py = -1;
    for (const SimSample& s : samples) {
      // Half the time and half the top value land in the middle: x is 20 + 480 = 500 and y is 500
      // - 20 - 230 = 250. y is subtracted because image rows grow downwards.
      const int x = pad + static_cast<int>((W - 2 * pad) * (s.minute / last));
      const int y = H - pad - static_cast<int>((H - 2 * pad) * (series[k](s) / top));
      // px is -1 until the first point is known, so a single sample draws nothing. The eight
      // colours repeat: after five currencies and the boat, the third mine is series 8 and takes
      // the first colour again.
      if (px >= 0) drawLine(image, px, py, x, y, colours[k % std::size(colours)]);
      px = x;
      py = y;
    }
  }
  render::writePng(file, image);
}

void runBalanceSim(int minutes, const std::string& chart, const std::string& csv) {
  MemoryStore store;
  setStore(&store);
  struct Reset {
    ~Reset() { setStore(nullptr); }
  } reset;
  log::Capture quiet;
  std::unique_ptr<Runtime> runtime = startHeadless();
  if (!runtime) throw UsageError("the game did not start");
  game::ResourceIncomeHelper& helper = *game::ResourceIncomeHelper::instance;
  // The bot is switched on only once the game is ready, so the simulation starts from an
  // initialized boat.
  helper.botEnabled = true;
  ecs::World& w = runtime->world();
  std::vector<game::MineComponent*> mines;
  // The order found here is used for the rest of the run: samples, CSV columns, chart series and
  // the summary all index by it.
  for (ecs::Entity e : w.filter().with<game::MineComponent>().build()) mines.push_back(&w.get<game::MineComponent>(e));
  const auto* level = dynamic_cast<const ecs::GlobalVariable<int>*>(w.globals().findByName("boatCurrentLevel"));
  std::vector<SimSample> samples;
  float seen = helper.fakePlayTime;
  const float end = static_cast<float>(minutes) * 60.0f;
  // A step of the simulation every botCountFrame frames; a generous bound in case it stops.
  const long long frameLimit = static_cast<long long>(minutes) * std::max(helper.botCountFrame, 1) * 2 + 600;
  for (long long f = 0; f < frameLimit && helper.fakePlayTime < end; ++f) {
    runtime->step();
    // Frames in which the simulated clock stood still add no sample. fakePlayTime is in seconds,
    // hence the division by 60 below.
    if (helper.fakePlayTime == seen) continue;
    seen = helper.fakePlayTime;
    SimSample s;
    s.minute = helper.fakePlayTime / 60.0f;
    const game::CurrencyVariable* wallet = game::mainWalletOrNull();
    // Without a wallet the sample still gets one zero per currency, so that later indexing by
    // kCharted holds.
    for (game::Currency::Type t : kCharted) s.wallet.push_back(wallet != nullptr ? wallet->Get(t) : 0.0f);
    s.boatLevel = level != nullptr ? level->value() : 0;
    if (game::Variables::instance != nullptr)
      game::Variables::instance->statCurrentLevel.forEach(
          [&](const auto&, const game::IntVariable* v) { s.statLevels += v != nullptr ? v->value() : 0; });
    for (game::MineComponent* m : mines) {
      s.mineLevels.push_back(m->income ? m->income->CurrentLevel() : 0);
      s.mineIncomes.push_back(m->income ? m->income->value : 0.0f);
    }
    samples.push_back(std::move(s));
  }
  if (!csv.empty()) {
    // The files are written after the simulation has ended and before the summary is printed, so a
    // path that cannot be written costs the run and leaves no summary on standard output.
    std::FILE* out = std::fopen(csv.c_str(), "w");
    if (out == nullptr) throw UsageError("cannot write " + csv);
    std::string header = "minute";
    for (game::Currency::Type t : kCharted) header += "," + std::string(game::currencyTypeName(t));
    header += ",boatLevel,statLevels";
    for (game::MineComponent* m : mines) header += "," + m->mineName + "Level," + m->mineName + "Income";
    std::fprintf(out, "%s\n", header.c_str());
    for (const SimSample& s : samples) {
      std::string row = tools::number(s.minute);
      for (float v : s.wallet) row += "," + tools::number(v);
      row += fmt::format(",{},{}", s.boatLevel, s.statLevels);
      for (std::size_t i = 0; i < s.mineLevels.size(); ++i)
        row += fmt::format(",{},{}", s.mineLevels[i], tools::number(s.mineIncomes[i]));
      std::fprintf(out, "%s\n", row.c_str());
    }
    // Rows may still sit in the stream's buffer, so a write failure can first show when the file
    // is closed.
    const bool ok = std::fclose(out) == 0;
    if (!ok) throw UsageError("cannot write " + csv);
  }
  if (!chart.empty()) {
    // The chart leaves out the stat levels and mine incomes that the CSV has. Each lambda captures
    // i by value because it is called after its loop has ended.
    std::vector<std::function<float(const SimSample&)>> series;
    for (std::size_t i = 0; i < std::size(kCharted); ++i)
      series.emplace_back([i](const SimSample& s) { return s.wallet[i]; });
    series.emplace_back([](const SimSample& s) { return static_cast<float>(s.boatLevel); });
    for (std::size_t i = 0; i < mines.size(); ++i)
      series.emplace_back([i](const SimSample& s) { return static_cast<float>(s.mineLevels[i]); });
    try {
      drawSimChart(chart, samples, series);
    } catch (const std::exception& e) {
      throw UsageError(std::string("cannot write the chart: ") + e.what());
    }
  }
  // With no sample at all the summary is still printed: zero minutes, an empty wallet and level 0
  // for each mine.
  const SimSample last = samples.empty() ? SimSample{} : samples.back();
  nlohmann::ordered_json summary;
  summary["minutes"] = last.minute;
  summary["steps"] = samples.size();
  nlohmann::ordered_json wallet = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < last.wallet.size(); ++i)
    wallet[std::string(game::currencyTypeName(kCharted[i]))] = last.wallet[i];
  summary["wallet"] = wallet;
  summary["boatLevel"] = last.boatLevel;
  summary["statLevels"] = last.statLevels;
  nlohmann::ordered_json mineLevels = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < mines.size(); ++i) mineLevels[mines[i]->mineName] = last.mineLevels.empty() ? 0 : last.mineLevels[i];
  summary["mineLevels"] = mineLevels;
  std::printf("%s\n", summary.dump().c_str());
  // There is no explicit reset here: the runtime is declared after the store and its Reset guard,
  // so it is destroyed before them when the function returns.
  runtime->quit();
  tween::tweens().killAll();
}

void addMineTools(CLI::App& toolsApp) {
  // CLI11 keeps references to these fields and runs the callback after this function has returned.
  // The shared pointer captured by the callback keeps them alive until then.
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
    // The kind is looked up first because its maxLevel bounds both levels. "--from 5 --to 7"
    // prints three rows; equal levels print one.
    const game::MineKind& kind = game::MineBalance::kind(args->name);
    const int from = levelArg(args->from, "--from", kind.maxLevel);
    const int to = args->to.empty() ? kind.maxLevel : levelArg(args->to, "--to", kind.maxLevel);
    if (to < from) throw UsageError("--to must not be below --from");
    if (args->csv) std::printf("level,income,capacity,incomePrice,incomeCurrency,capacityPrice,capacityCurrency\n");
    for (int level = from; level <= to; ++level) std::printf("%s\n", mineRow(kind, level, args->csv).c_str());
  });

  auto dataDir = std::make_shared<std::string>();
  CLI::App* income = toolsApp.add_subcommand(
      "income", "what a saved game earns per minute: each currency, experience, and each spawner's money");
  income->add_option("--data-dir", *dataDir, "the saved game's folder (default: the player's)")->type_name("DIR");
  struct SimArgs {
    std::string minutes, chart, csv;
  };
  auto sim = std::make_shared<SimArgs>();
  CLI::App* balance = toolsApp.add_subcommand(
      "balance-sim", "a new game played by the income estimate at a minute a step, buying what it can");
  balance->add_option("--minutes", sim->minutes, "simulated minutes, a whole number from 1 to 1440")
      ->required()
      ->type_name("N");
  balance->add_option("--chart", sim->chart, "a picture of the wallet, the boat's level and the mines' levels (PNG)")
      ->type_name("FILE");
  balance->add_option("--csv", sim->csv, "the same, one row a simulated minute")->type_name("FILE");
  // The minutes are checked while the arguments are evaluated, so a bad number is refused before
  // the game starts.
  balance->callback([sim] { runBalanceSim(levelArg(sim->minutes, "--minutes", 1440, 1), sim->chart, sim->csv); });

  income->callback([dataDir] {
    // The default folder is resolved when the command runs, not when the options are registered.
    const std::filesystem::path dir = dataDir->empty() ? dataDirectory() : std::filesystem::path(*dataDir);
    std::printf("%s\n", incomeOf(dir).dump().c_str());
  });
}

}  // namespace dh::app
