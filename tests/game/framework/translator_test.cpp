// The translator: any of a row's five versions translates to the current language, the system
// language from the environment, line breaks, short lines, and texts on screen following a change
// of language.
#include "game/framework/translator.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <optional>
#include <string>
#include <tuple>

#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/text.hpp"
#include "game/framework/framework_fixture.hpp"

namespace dh::game {
namespace {

using test::FrameworkScene;

// Checks the phrase lookup and all that hangs on it: choosing the start language, parsing the
// table, and refreshing texts in scenes. The translator's table, current language and callbacks
// are static, so the tests share them, and the fixture resets them around each of its tests. The
// usual order is to set the environment, load a table, then change the language and translate. A
// lookup searches every column of the rows and answers with the current column: 0 English, 1
// French, 2 Japanese, 3 Korean, 4 German. The scene tests at the end check that a change reaches
// widgets at once, and subscribers of variables by the next frame.
constexpr const char* kPhrases =
    "English~Français~日本語~한국어~Deutsch\n"
    "Sound~Son~サウンド~사운드~Ton\n"
    "Close~Fermer~閉じる~닫기~Schließen\n"
    "Sell your catch^at the base~Vendez votre pêche^à la base~基地で^売ろう~기지에서^팔아요~Verkaufe^an der "
    "Basis\n"
    "Ton~Tonalité~音色~음색~Klang\n";

// Sets the environment's language variables for one test and puts them back afterwards.
class Environment {
 public:
  // All three variables are saved and unset before the wanted ones are set, so a value from the
  // machine running the tests, such as its own LC_ALL, can't decide the result. A null argument
  // leaves that variable unset.
  explicit Environment(const char* lang, const char* lcAll = nullptr) {
    for (const char* v : kVariables) {
      const char* old = std::getenv(v);
      // Copied into a string, because the text getenv points to may change once the environment is
      // modified.
      saved_[index(v)] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
      unsetenv(v);
    }
    if (lang != nullptr) setenv("LANG", lang, 1);
    if (lcAll != nullptr) setenv("LC_ALL", lcAll, 1);
  }
  // An empty optional means the variable didn't exist and is unset again; one that existed but was
  // empty is put back as empty.
  ~Environment() {
    for (const char* v : kVariables) {
      const auto& old = saved_[index(v)];
      if (old)
        setenv(v, old->c_str(), 1);
      else
        unsetenv(v);
    }
  }
  // A copy would restore the variables a second time, at a moment nobody expects.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  // LC_MESSAGES is cleared too, though no test gives it a value.
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  static std::size_t index(const char* v) {
    for (std::size_t i = 0; i < 3; ++i)
      if (std::string_view(kVariables[i]) == v) return i;
    // Only reached by a name outside the list; both callers pass entries of kVariables.
    return 0;
  }
  // One slot for each entry of kVariables, in the same order; this size and the bound in index()
  // must grow with the list.
  std::optional<std::string> saved_[3];
};

// Reset on both sides: before, against what a test without this fixture left behind, and after, so
// that the next user of the static translator starts empty.
struct Translation : ::testing::Test {
  void SetUp() override { Translator::Reset(); }
  void TearDown() override { Translator::Reset(); }
};

TEST_F(Translation, AnyOfTheFiveVersionsTranslatesToTheCurrentLanguage) {
  Translator::InitializeFromText(kPhrases);
  const char* versions[] = {"Close", "Fermer", "閉じる", "닫기", "Schließen"};
  // 25 combinations: the input's column must not matter, so "닫기" into language 1 gives "Fermer"
  // just as "Close" does.
  for (int language = 0; language < kLanguageCount; ++language) {
    Translator::ChangeLanguage(language);
    for (const char* version : versions)
      EXPECT_EQ(Translator::Translate(version), versions[language]) << version << " into " << language;
  }
  Translator::ChangeLanguage(1);
  EXPECT_EQ(Translator::Translate("Close", 4), "Schließen") << "an explicit column wins over the current one";
}

TEST_F(Translation, TheSystemLanguageComesFromTheEnvironment) {
  struct Case {
    const char* lang;
    const char* lcAll;
    int column;
  };
  // Unsupported languages, "C" and an empty environment fall back to English. In the last row
  // LC_ALL outranks LANG, so Korean wins over German.
  const Case cases[] = {
      {"de_DE.UTF-8", nullptr, 4}, {"fr_CA.UTF-8", nullptr, 1}, {"ja_JP.UTF-8", nullptr, 2},
      {"ko_KR.UTF-8", nullptr, 3}, {"es_ES.UTF-8", nullptr, 0}, {"en_GB.UTF-8", nullptr, 0},
      {"C", nullptr, 0},           {nullptr, nullptr, 0},       {"de_DE.UTF-8", "ko_KR.UTF-8", 3},
  };
  for (const Case& c : cases) {
    Environment env(c.lang, c.lcAll);
    // The fixture resets once per test, not once per row. A language chosen earlier survives a
    // load, so without this the next row could keep the previous row's language.
    Translator::Reset();
    Translator::InitializeFromText(kPhrases);
    EXPECT_EQ(Translator::Translate("Sound"),
              std::string(std::array{"Sound", "Son", "サウンド", "사운드",
                                     "Ton"}[static_cast<std::size_t>(c.column)]))
        << (c.lang ? c.lang : "(unset)") << " / " << (c.lcAll ? c.lcAll : "(unset)");
    EXPECT_EQ(Translator::langIndex, c.column);
  }
}

TEST_F(Translation, AGermanTextTranslatedAgainYieldsTheFrenchOfTheSameRow) {
  Environment env("de_DE.UTF-8");
  Translator::InitializeFromText(kPhrases);
  // The displayed German text itself becomes the next key: it is found in column 4 of the "Close"
  // row, and column 1 of that row answers "Fermer".
  const std::string german = Translator::Translate("Close");
  EXPECT_EQ(german, "Schließen");
  Translator::ChangeLanguage(1);
  EXPECT_EQ(Translator::Translate(german), "Fermer");
}

TEST_F(Translation, ACaretIsALineBreakAndTheEarlierOfTwoMatchingRowsWins) {
  Environment env("en_US.UTF-8");
  Translator::InitializeFromText(kPhrases);
  // The key carries the caret as the table does, and the answer has the line break even when the
  // language is that of the key.
  EXPECT_EQ(Translator::Translate("Sell your catch^at the base"), "Sell your catch\nat the base");
  Translator::ChangeLanguage(4);
  EXPECT_EQ(Translator::Translate("Vendez votre pêche^à la base"), "Verkaufe\nan der Basis");
  // "Ton" is German for "Sound" (row 1) and English for another row (row 4): row 1 wins.
  Translator::ChangeLanguage(1);
  // The search goes row by row, not column by column: a pass over the English column first would
  // have found row 4 and answered "Tonalité".
  EXPECT_EQ(Translator::Translate("Ton"), "Son");
  EXPECT_EQ(Translator::Translate("Not in the table"), "Not in the table");
  EXPECT_EQ(Translator::Translate("close"), "close") << "the comparison is exact";
}

// The heading has all five fields, so the field count can't rule it out. It must be left out of
// Dict and come back unchanged when translated.
TEST_F(Translation, AHeadingLineBetweenBlocksIsNoPhrase) {
  Environment env("en_US.UTF-8");
  Translator::InitializeFromText("English~Français~日本語~한국어~Deutsch\n"
                                 "Close~Fermer~閉じる~닫기~Schließen\n"
                                 "# look and feel~x~x~x~x\n"
                                 "About~À propos~このゲームについて~정보~Über\n");
  ASSERT_EQ(Translator::Dict.size(), 2u);
  Translator::ChangeLanguage(4);
  EXPECT_EQ(Translator::Translate("About"), "Über");
  EXPECT_EQ(Translator::Translate("# look and feel"), "# look and feel");
}

TEST_F(Translation, BeforeTheTableIsLoadedTextsStayAsTheyAre) {
  // The choice is remembered without a table, and loading one afterwards keeps it instead of going
  // back to the environment's language.
  Translator::ChangeLanguage(2);
  EXPECT_EQ(Translator::Translate("Close"), "Close");
  Translator::InitializeFromText(kPhrases);
  EXPECT_EQ(Translator::Translate("Close"), "閉じる");
}

TEST_F(Translation, ANoteLineNamesAnAreaAndIsNoPhrase) {
  // Created before the load, since the errors to be counted arise while the table is parsed.
  log::Capture capture;
  Translator::InitializeFromText(
      "English~Français~日本語~한국어~Deutsch\n"
      "Sound~Son~サウンド~사운드~Ton\n"
      "# ads: the gift chest\n"
      "Back~Retour~戻る~뒤로~Zurück\n",
      "content/phrases.txt");
  EXPECT_EQ(Translator::Dict.size(), 2u);
  // With no separators the note would count as a short line; the leading mark must spare it the
  // error such a line gets.
  EXPECT_EQ(capture.count(log::Level::error), 0u);
  Translator::ChangeLanguage(4);
  EXPECT_EQ(Translator::Translate("Back"), "Zurück");
}

TEST_F(Translation, AShortLineIsSkippedAndReportedOnceWithItsLineNumber) {
  log::Capture capture;
  Translator::InitializeFromText(
      "English~Français~日本語~한국어~Deutsch\n"
      "Sound~Son~サウンド~사운드~Ton\n"
      "Close~Fermer~閉じる\n"
      "Back~Retour~戻る~뒤로~Zurück\n"
      "\n",
      "content/phrases.txt");
  EXPECT_EQ(Translator::Dict.size(), 2u);
  EXPECT_EQ(capture.count(log::Level::error), 2u) << "line 3 and the empty line 5, once each";
  EXPECT_TRUE(capture.contains(log::Level::error, "content/phrases.txt:3:")) << "line 3";
  EXPECT_TRUE(capture.contains(log::Level::error, "content/phrases.txt:5:")) << "line 5";
  Translator::ChangeLanguage(4);
  EXPECT_EQ(Translator::Translate("Back"), "Zurück") << "the rows after a short line still load";
  // A short line is dropped whole: even the languages it does have are not found.
  EXPECT_EQ(Translator::Translate("Close"), "Close");
  // Translating often reports nothing more.
  for (int i = 0; i < 3; ++i) static_cast<void>(Translator::Translate("Close"));
  EXPECT_EQ(capture.count(log::Level::error), 2u);
  // A carriage return stays part of the last field.
  Translator::Reset();
  Translator::InitializeFromText("h~h~h~h~h\r\nOK~OK~OK~확인~OK\r\n");
  Translator::ChangeLanguage(3);
  // Korean is the fourth field, so it comes out without the carriage return that ends the German
  // one.
  EXPECT_EQ(Translator::Translate("OK"), "확인");
  EXPECT_EQ(Translator::Translate("OK", 4), "OK\r");
}

TEST_F(Translation, EveryLanguageChangeRunsTheCallbacksAndLogsTheSummary) {
  Environment env("fr_FR.UTF-8");
  Translator::InitializeFromText(kPhrases);
  int runs = 0;
  // The returned id is the key for removing this callback again. The callback refers to a local
  // counter, so it must be gone before the test returns.
  const std::size_t id = Translator::subscribeLanguageChange([&] { ++runs; });
  log::Capture capture;
  Translator::ChangeLanguage(3);
  EXPECT_EQ(runs, 1);
  // The summary names French, the language set in this environment, beside index 3, the column
  // just chosen. Its 4 lines leave out the header.
  EXPECT_TRUE(
      capture.contains(log::Level::message,
                       "<color=#f4436d>Localization System: <b>French; Index: 3; Lines in localization "
                       "file: 4</b></color>"));
  Translator::unsubscribeLanguageChange(id);
  Translator::ChangeLanguage(0);
  EXPECT_EQ(runs, 1);
}

// A scene's localised texts: translated when they start and again on every change of language.
TEST(TranslatedScene, EveryLocalisedTextOnScreenFollowsAChangeOfLanguageAtOnce) {
  Environment env("en_US.UTF-8");
  FrameworkScene s;
  // Loaded before the scene, so the texts find the table when they start in the first frame.
  Translator::InitializeFromText(kPhrases);
  s.load(R"({"scene": "ui", "objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "Sound", "components": [{"type": "Widget", "kinds": ["text"], "text": "Sound"}, {"type": "LocalizedText"}]},
    {"name": "Close", "components": [{"type": "Widget", "kinds": ["richText"], "text": "Close"}, {"type": "LocalizedText"}]},
    {"name": "Name", "components": [{"type": "Widget", "kinds": ["text"], "text": "Close"}]}]}]})");
  s.frame();
  EXPECT_EQ(s.widget("Ui/Sound").text()->text, "Sound");
  // The list ends with English, so returning to the wording the scene started with is covered as
  // well.
  for (const auto& [language, sound, close] : {std::tuple{2, "サウンド", "閉じる"},
                                               {3, "사운드", "닫기"},
                                               {4, "Ton", "Schließen"},
                                               {1, "Son", "Fermer"},
                                               {0, "Sound", "Close"}}) {
    Translator::ChangeLanguage(language);
    // At once: no frame in between.
    EXPECT_EQ(s.widget("Ui/Sound").text()->text, sound) << language;
    EXPECT_EQ(s.widget("Ui/Close").richText()->text, close) << language;
  }
  // "Close" is in the table, so if this text stays English that isn't because a lookup failed.
  Translator::ChangeLanguage(2);
  EXPECT_EQ(s.widget("Ui/Name").text()->text, "Close") << "a text without LocalizedText is left alone";
}

}  // namespace
}  // namespace dh::game

namespace dh::game {
namespace {

// Texts built in code follow a change of language through the variables they show, published again.
TEST(LanguageChange, TheNotifierPublishesItsEventAndTheListedVariablesAgain) {
  test::FrameworkScene s;
  Translator::InitializeFromText("h~h~h~h~h\nloot~butin~戦利品~전리품~Beute\n");
  // "nobody" names no global. It stands between two real names, so the test also shows that an
  // unknown one doesn't keep "level" from being published.
  s.load(R"({"scene": "notify",
    "globals": [{"name": "languageChanged", "id": "1c000000000000000000000000000001", "type": "event"},
                {"name": "cargo", "id": "1c000000000000000000000000000002", "type": "float", "value": 7.5},
                {"name": "level", "id": "1c000000000000000000000000000003", "type": "int", "value": 3},
                {"name": "quiet", "id": "1c000000000000000000000000000004", "type": "float"}],
    "objects": [{"name": "Notifier", "components": [{"type": "LanguageChangeNotifier",
      "languageChanged": "languageChanged", "republish": ["cargo", "nobody", "level"]}]}]})");
  std::vector<std::string> shown;
  auto& cargo = s.global<ecs::GlobalVariable<float>>("cargo");
  // The text is built when the value arrives, not when it was set, so publishing the same 7.5
  // again is enough to renew it. The cast cuts 7.5 to 7.
  auto sub = cargo.subscribe([&](auto values) {
    for (float v : values)
      shown.push_back(Translator::Translate("loot") + " " + std::to_string(static_cast<int>(v)));
  });
  int events = 0, levels = 0, quiet = 0;
  // Adds the batch size rather than 1 per call, so a double publication in one frame would show as
  // 2.
  auto e = s.global<ecs::GlobalSignal>("languageChanged").subscribe([&](auto b) {
    events += static_cast<int>(b.size());
  });
  auto l = s.global<ecs::GlobalVariable<int>>("level").subscribe(
      [&](auto b) { levels += static_cast<int>(b.size()); });
  auto q = s.global<ecs::GlobalVariable<float>>("quiet").subscribe(
      [&](auto b) { quiet += static_cast<int>(b.size()); });
  // Loading and starting must publish nothing, or the counts after the change would prove little.
  s.frames(2);
  ASSERT_TRUE(shown.empty());
  Translator::ChangeLanguage(4);
  // The change only schedules the publications; this frame delivers them.
  s.frame();
  EXPECT_EQ(events, 1);
  EXPECT_EQ(levels, 1);
  EXPECT_EQ(quiet, 0) << "only the listed variables";
  // Asserted, because the next line reads the first element.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Beute 7") << "the same value, shown in the new language";
  EXPECT_FLOAT_EQ(cargo.value(), 7.5f);
}

}  // namespace
}  // namespace dh::game
