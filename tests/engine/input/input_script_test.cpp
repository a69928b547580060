// What an input script may not say: every mistake is refused with the file and the line.
#include "engine/input/input_script.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace dh::input {
namespace {

// Each row is one faulty line with a fragment of the message it must cause. The fragments are
// parts of the message, so the wording around them may change without breaking the test.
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
      // A frame and a time are plain decimal, alike.
      {"at 0x10 quit", "bad frame '0x10'"},
      {"at 0x10s quit", "bad time '0x10s'"},
      {"at +5 quit", "bad frame '+5'"},
      {"at +5s quit", "bad time '+5s'"},
      {"at -1 quit", "bad frame '-1'"},
      {"at 1e2s quit", "bad time '1e2s'"},
      {"at .s quit", "bad time '.s'"},
      {"at s quit", "bad time 's'"},
      {"at 1.2.3s quit", "bad time"},
      // Every step of a widget path names a widget.
      {"at 10 click ////", "a widget path has a name between each '/'"},
      {"at 10 click Shop//Buy", "a widget path has a name between each '/'"},
      {"at 10 click Shop/", "a widget path has a name between each '/'"},
  };
  for (const Case& c : cases) {
    try {
      (void)InputScript::parse(std::string("# ok\nat 1 quit\n") + c.line + "\n", "demo.txt");
      // Reached when `parse` did not throw, which means the faulty line was accepted.
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      // `rfind` with position 0 can match at the start alone, so this tests for a prefix.
      EXPECT_EQ(message.rfind("demo.txt:3: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.line << " -> " << message;
    }
  }
}

// An unquoted path may contain a space, so `Shop/Buy Button` gives the same text as its quoted
// form. For `type`, two unquoted words are an error, as the table above shows.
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
  // A real folder is needed, since the message must tell a folder apart from other paths that
  // cannot be loaded. It is removed again at the end.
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

TEST(InputScriptWords, PlainDecimalTimesAndFramesStillRead) {
  InputScript s = InputScript::parse("at 0 quit\nat 1.5s quit\nat .5s quit\nat 2.s quit\nat 007 quit\n", "demo.txt");
  ASSERT_EQ(s.actions().size(), 5u);
  // Actions come out sorted by frame, not in the order written. Times convert at 60 frames a
  // second: 1.5 s is frame 90, behind frame 7 although its line comes earlier. Leading zeros do
  // not make 007 octal.
  EXPECT_EQ(s.actions()[0].frame, 0);
  EXPECT_EQ(s.actions()[1].frame, 7);   // 007
  EXPECT_EQ(s.actions()[2].frame, 30);  // .5 s
  EXPECT_EQ(s.actions()[3].frame, 90);  // 1.5 s
  EXPECT_EQ(s.actions()[4].frame, 120);  // 2. s
}

// The mark must go before the first word is read, or the line would not start with `at`.
TEST(InputScriptWords, AByteOrderMarkIsSkippedAndUnprintableBytesAreShownEscaped) {
  InputScript s = InputScript::parse("\xEF\xBB\xBF" "at 3 click Shop/Buy\n", "demo.txt");
  ASSERT_EQ(s.actions().size(), 1u);
  EXPECT_EQ(s.actions()[0].frame, 3);
  EXPECT_EQ(s.actions()[0].text, "Shop/Buy");
  // The length 16 is passed because the string would otherwise end at its zero byte and the parser
  // would not see it.
  try {
    (void)InputScript::parse(std::string("at 1 ke\0y space\n", 16), "demo.txt");
    ADD_FAILURE() << "accepted a NUL byte";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "demo.txt:1: unknown command 'ke\\x00y'");
  }
  try {
    (void)InputScript::parse("at 2 \x1b[2Jquit\n", "demo.txt");
    ADD_FAILURE() << "accepted an escape";
  } catch (const std::runtime_error& e) {
    // The message holds the byte as readable text, so printing it cannot send a control sequence
    // to the terminal.
    EXPECT_EQ(std::string(e.what()), "demo.txt:1: unknown command '\\x1B[2Jquit'");
  }
}

}  // namespace
}  // namespace dh::input
