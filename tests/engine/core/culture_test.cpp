/*
 * Checks how the current Culture is chosen, from the locale variables or from an override, and how
 * it steers the decimal separator in number texts. The environment is process-wide, so the fixture
 * saves and clears the variables before a test and restores them afterwards. Changing a variable
 * is not enough: the culture is kept until refresh or resetCurrent reads the environment again.
 * The last test looks cultures up by name and does not need the fixture.
 */
#include "engine/core/culture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/number_text.hpp"

namespace dh {
namespace {

// Sets the locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment : public ::testing::Test {
 protected:
  // The order matches the precedence the first test expects, and saved_ uses the same indexes.
  static constexpr const char* variables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(variables[i]);
      // The text is copied because the pointer from getenv may not outlive the unsetenv below. An
      // empty optional records that the variable was not set, which differs from being set to "".
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
      ::unsetenv(variables[i]);
    }
    Culture::resetCurrent();
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      if (saved_[i])
        ::setenv(variables[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(variables[i]);
    }
    // This comes after the variables are restored, so that later tests do not see a culture from
    // this test.
    Culture::resetCurrent();
  }
  static void set(const char* variable, const char* value) {
    ::setenv(variable, value, 1);
    // Without the refresh the culture read earlier would stay in force.
    Culture::refresh();
  }

 private:
  std::optional<std::string> saved_[3];
};

TEST_F(LocaleEnvironment, CurrentCultureFollowsTheFirstLocaleVariableThatIsSet) {
  // A null pointer means the variable is unset and "" means set but empty, which is passed over as
  // well: the fourth row falls through to LANG and gives ru-RU. C, POSIX and unknown locales give
  // the invariant culture with an empty name. POSIX in LC_ALL still ends the search, so the German
  // LANG in that row has no effect.
  const struct {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    const char* name;
    char decimalSeparator;
  } cases[] = {
      {nullptr, nullptr, nullptr, "", '.'},
      {"de_DE.UTF-8", nullptr, "en_US.UTF-8", "de-DE", ','},
      {nullptr, "fr_FR.UTF-8", "en_US.UTF-8", "fr-FR", ','},
      {"", "", "ru_RU.UTF-8", "ru-RU", ','},
      {nullptr, nullptr, "en_US.UTF-8", "en-US", '.'},
      {nullptr, nullptr, "de_DE@euro", "de-DE", ','},
      {nullptr, nullptr, "de_AT.UTF-8", "de-AT", ','},
      {nullptr, nullptr, "ja_JP.UTF-8", "ja-JP", '.'},
      {nullptr, nullptr, "C", "", '.'},
      {nullptr, nullptr, "C.UTF-8", "", '.'},
      {"POSIX", nullptr, "de_DE.UTF-8", "", '.'},
      {nullptr, nullptr, "xx_YY.UTF-8", "", '.'},
  };
  for (const auto& c : cases) {
    // All three variables are set or unset for each row, so nothing is left over from the row
    // before.
    for (const auto& [variable, value] :
         {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_NUMERIC", c.lcNumeric}, std::pair{"LANG", c.lang}}) {
      if (value)
        ::setenv(variable, value, 1);
      else
        ::unsetenv(variable);
    }
    Culture::refresh();
    EXPECT_EQ(Culture::current().name, c.name) << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
    EXPECT_EQ(Culture::current().decimalSeparator, c.decimalSeparator) << c.name;
  }
}

TEST_F(LocaleEnvironment, NumberTextsUseTheCurrentCultureByDefault) {
  set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(formatGeneral(0.5, 2), "0,5");
  // With a German culture the comma is read as the decimal separator, so "0,25" is a quarter.
  EXPECT_EQ(parseDouble("0,25"), 0.25);
  // Saved texts in the invariant form stay invariant whatever the device says.
  EXPECT_EQ(formatFloatG7(0.5f), "0.5");
  EXPECT_EQ(parseInt("-12"), -12);
  set("LANG", "en_GB.UTF-8");
  EXPECT_EQ(formatGeneral(0.5, 2), "0.5");
}

TEST_F(LocaleEnvironment, AnOverrideWinsOverTheEnvironmentUntilReset) {
  set("LC_ALL", "de_DE.UTF-8");
  Culture::setCurrent("en-US");
  EXPECT_EQ(Culture::current().name, "en-US");
  EXPECT_EQ(formatRoundTrip(1.5), "1.5");
  // The name is checked before anything changes, so the override set above survives the exception.
  EXPECT_THROW(Culture::setCurrent("klingon"), std::invalid_argument);
  EXPECT_EQ(Culture::current().name, "en-US") << "a refused name must not change the culture";
  Culture::resetCurrent();
  EXPECT_EQ(Culture::current().name, "de-DE");
}

// The environment is read once and kept: a change shows only once the culture is refreshed (or the
// override dropped), and then at once.
TEST_F(LocaleEnvironment, TheEnvironmentsCultureIsKeptUntilRefreshed) {
  set("LANG", "de_DE.UTF-8");
  // The address is kept to show that repeated calls return the same object. It is compared only
  // before the refresh, which may replace the culture.
  const Culture* kept = &Culture::current();
  EXPECT_EQ(kept->name, "de-DE");
  ::setenv("LANG", "en_US.UTF-8", 1);
  // The variable was changed with setenv directly, not through set, so no refresh has happened
  // yet.
  EXPECT_EQ(Culture::current().name, "de-DE");
  EXPECT_EQ(formatGeneral(0.5, 2), "0,5");
  EXPECT_EQ(&Culture::current(), kept) << "the same culture, not one made anew per call";
  Culture::refresh();
  EXPECT_EQ(Culture::current().name, "en-US");
  EXPECT_EQ(formatGeneral(0.5, 2), "0.5");
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  Culture::setCurrent("ja-JP");
  EXPECT_EQ(Culture::current().name, "ja-JP");
  Culture::resetCurrent();
  // LANG became French before the override was set, so neither de-DE nor en-US may come back here.
  EXPECT_EQ(Culture::current().name, "fr-FR") << "dropping the override reads the environment again";
}

TEST(Culture, NamedKnowsCommonCulturesAndTheirSeparators) {
  // Names are accepted with a dash or an underscore and in either case, and come back in one form:
  // "de_de" as "de-DE", "DE-lu" as "de-LU". The region can change the separator: es has a comma
  // but es-MX a point, de-DE a comma but de-CH a point.
  const struct {
    const char* name;
    const char* canonical;
    char decimalSeparator;
  } cases[] = {
      {"en", "en", '.'},       {"de-DE", "de-DE", ','}, {"de_de", "de-DE", ','}, {"fr", "fr", ','},
      {"ru-RU", "ru-RU", ','}, {"es", "es", ','},       {"es-MX", "es-MX", '.'}, {"it", "it", ','},
      {"pt-BR", "pt-BR", ','}, {"nl", "nl", ','},       {"pl", "pl", ','},       {"tr-TR", "tr-TR", ','},
      {"ja", "ja", '.'},       {"zh-CN", "zh-CN", '.'}, {"ko", "ko", '.'},       {"de-CH", "de-CH", '.'},
      {"DE-lu", "de-LU", ','}, {"", "", '.'},           {"invariant", "", '.'},
  };
  for (const auto& c : cases) {
    const std::optional<Culture> culture = Culture::named(c.name);
    ASSERT_TRUE(culture.has_value()) << c.name;
    EXPECT_EQ(culture->name, c.canonical) << c.name;
    EXPECT_EQ(culture->decimalSeparator, c.decimalSeparator) << c.name;
    // If both separators were the same, a text such as "1,234" could be read in two ways.
    EXPECT_NE(culture->groupSeparator, culture->decimalSeparator) << c.name;
  }
  // Some of these are well formed but unknown, others malformed, such as a missing region or a
  // digit in it. "C" is refused here although the same word in a locale variable selects the
  // invariant culture.
  for (const char* unknown : {"xx", "xx-YY", "klingon", "d", "de-", "de-1", "de--DE", "C"})
    EXPECT_EQ(Culture::named(unknown), std::nullopt) << unknown;
}

}  // namespace
}  // namespace dh
