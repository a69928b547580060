// `deephaul tools mine`: a mine kind's table, as the built binary prints it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process.hpp"

namespace {

using dh::test::ProcessResult;
using dh::test::runDeephaul;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

TEST(ToolsMine, TheCsvHasItsHeaderAndOneRowPerLevelWithCurrencyNames) {
  const ProcessResult r = runDeephaul({"tools", "mine", "MineGold7", "--from", "3", "--to", "5", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 4u) << r.out;
  EXPECT_EQ(rows[0], "level,income,capacity,incomePrice,incomeCurrency,capacityPrice,capacityCurrency");
  EXPECT_EQ(rows[2], "4,250,119200,20,SpecialFish3,20,SpecialFish3");
  EXPECT_EQ(rows[3], "5,345.4102,130000,8,SpecialFish4,8,SpecialFish4");
}

TEST(ToolsMine, AnyOtherNameGivesTheCommonTableUpToItsLastLevel) {
  const ProcessResult r = runDeephaul({"tools", "mine", "NoSuchMine", "--from", "9"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[0], R"({"level":9,"income":90,"capacity":1500,"incomePrice":{"Money":2000},"capacityPrice":{"Money":2000}})");
  EXPECT_EQ(rows[1], R"({"level":10,"income":110,"capacity":2000,"incomePrice":{"Money":0},"capacityPrice":{"Money":0}})");
}

TEST(ToolsMine, LevelsOutsideTheKindAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Case& c : {Case{{"tools", "mine", "MineGold2", "--to", "11"}, "--to: 11 is outside the range"},
                        Case{{"tools", "mine", "MineBronzeMetall", "--from", "-1"}, "--from: -1 is outside"},
                        Case{{"tools", "mine", "MineGold2", "--from", "5", "--to", "4"}, "--to must not be below --from"},
                        Case{{"tools", "mine", "MineGold2", "--from", "x"}, "is not a whole number"}}) {
    const ProcessResult r = runDeephaul(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
