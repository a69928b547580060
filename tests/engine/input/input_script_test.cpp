// What an input script may not say: every mistake is refused with the file and the line.
#include "engine/input/input_script.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace dh::input {
namespace {

TEST(InputScriptWords, TrailingWordsUnclosedQuotesAndUnreachableFramesAreRefused) {
  struct Case {
    const char* line;
    const char* messagePart;
  };
  const Case cases[] = {
      {"at 10 screenshot sx.png extra", "unexpected 'extra' after `screenshot`"},
      {"at 10 screenshot \"sx.png\" extra", "unexpected 'extra' after `screenshot`"},
      {"at 10 screenshot \"sx.png", "not closed"},
      {"at 10 type hello world", "unexpected 'world' after `type`"},
      {"at 10 type \"hello\" world", "unexpected 'world'"},
      {"at 10 type \"hello # not a comment", "not closed"},
      {"at 10 type he\"llo", "quote inside"},
      {"at 10 click \"Shop/Buy", "not closed"},
      {"at 10 click \"Shop/Buy\" now", "unexpected 'now'"},
      {"at 10 screenshot \"\"", "needs a file name"},
      {"at 1e300s quit", "bad time"},
      {"at 2000000000 quit", "bad frame"},
  };
  for (const Case& c : cases) {
    try {
      (void)InputScript::parse(std::string("# ok\nat 1 quit\n") + c.line + "\n", "demo.txt");
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("demo.txt:3: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.line << " -> " << message;
    }
  }
}

TEST(InputScriptWords, QuotedTextsHoldSpacesAndWidgetPathsMayHoldThemUnquoted) {
  InputScript s = InputScript::parse(
      "at 1 screenshot \"my shot.png\"\nat 2 type \"two words\"   # typed\nat 3 click \"Shop/Buy Button\"\n"
      "at 4 click Shop/Buy Button\nat 5 type one\n",
      "demo.txt");
  ASSERT_EQ(s.actions().size(), 5u);
  EXPECT_EQ(s.actions()[0].text, "my shot.png");
  EXPECT_EQ(s.actions()[1].text, "two words");
  EXPECT_EQ(s.actions()[2].kind, ScriptAction::Kind::ClickWidget);
  EXPECT_EQ(s.actions()[2].text, "Shop/Buy Button");
  EXPECT_EQ(s.actions()[3].text, "Shop/Buy Button");
  EXPECT_EQ(s.actions()[4].text, "one");
}

TEST(InputScriptWords, AFolderGivenAsTheScriptIsNamed) {
  const auto dir = std::filesystem::temp_directory_path() / "dh_input_script_folder";
  std::filesystem::create_directories(dir);
  try {
    (void)InputScript::load(dir);
    ADD_FAILURE() << "loaded a folder";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), dir.string() + ": is a folder, not an input script");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dh::input
