/*
 * Checks the JSON reading functions and the short descriptions used in messages. Failures of
 * different kinds, from bad syntax to numbers out of range and excessive nesting, must surface as
 * one ParseError that starts with the name given by the caller. The nesting limit is tested on
 * both sides, with brackets inside strings left out of the count. Descriptions must stay short
 * however large the value is.
 */
#include "engine/core/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dh::json {
namespace {

// Wraps inner in depth pairs of brackets: nested(2) gives "[[1]]".
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(Json, EveryParserFailureIsOneParseErrorNamingTheText) {
  struct Case {
    const char* name;
    std::string text;
    const char* reasonPart;
  };
  // 1e999 is valid JSON grammar but exceeds the largest double, about 1.8e308. The bytes ff and fe
  // cannot occur in UTF-8. The 200 open braces also lack their end, yet the depth is what must be
  // reported.
  const Case cases[] = {
      {"syntax", "{\"a\": ", "not valid JSON: "},
      {"number beyond a double", "{\"glintSpacing\": 1e999}", "1e999"},
      {"negative number beyond a double", "[-1e400]", "1e400"},
      {"invalid UTF-8", "[\"\xff\xfe\"]", "not valid JSON: "},
      {"too deep", nested(60000), "nested deeper than 128 levels"},
      {"too deep objects", std::string(200, '{'), "nested deeper than 128 levels"},
      {"empty", "", "not valid JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)parse(c.text, "content/main.json");
      ADD_FAILURE() << "parsed";
    } catch (const ParseError& e) {
      const std::string message = e.what();
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(message.rfind("content/main.json: not valid JSON: ", 0), 0u) << message;
      EXPECT_NE(e.reason().find(c.reasonPart), std::string::npos) << e.reason();
      EXPECT_EQ(message.find("[json.exception"), std::string::npos) << "the library's tag means nothing";
    }
    EXPECT_THROW((void)parseOrdered(c.text, "save"), ParseError);
  }
}

TEST(Json, NestingUpToTheLimitReadsAndBracketsInTextsDoNotCount) {
  // One digit between maxDepth opening and maxDepth closing brackets: with 128 levels that is 257
  // characters.
  EXPECT_EQ(parse(nested(maxDepth), "t").dump().size(), 2u * maxDepth + 1);
  EXPECT_THROW((void)parse(nested(maxDepth + 1), "t"), ParseError);
  // 500 brackets inside a string (and an escaped quote before them) are text, not nesting.
  const std::string text = "[\"\\\"" + std::string(500, '[') + "\"]";
  // The escaped quote becomes one character, which with the 500 brackets makes 501.
  EXPECT_EQ(parse(text, "t")[0].get<std::string>().size(), 501u);
  // Closing brackets without opening ones do not lower the count below zero and hide a deep value.
  EXPECT_THROW((void)parse("\"]]]]\"" + nested(maxDepth + 1), "t"), ParseError);
}

TEST(Json, ADescriptionIsShortWhateverTheValue) {
  const nlohmann::json deep = parse(nested(maxDepth), "t");
  const std::string d = describe(deep);
  EXPECT_EQ(d.rfind("a list [[[[", 0), 0u) << d;
  // The value's text is cut to 40 characters, the words in front not counted; the three dots
  // belong to the 40.
  EXPECT_LE(d.size(), std::string("a list ").size() + 40) << d;
  EXPECT_EQ(d.substr(d.size() - 3), "...");

  nlohmann::json big = nlohmann::json::array();
  for (int i = 0; i < 100000; ++i) big.push_back(i);
  EXPECT_LE(shortText(big).size(), 40u);
  EXPECT_EQ(describe(nlohmann::json(std::string(10000, 'x'))).size(), std::string("text ").size() + 40);
  // Short values are written whole.
  EXPECT_EQ(describe(parse(R"({"a":[1,2],"b":"c"})", "t")), R"(an object {"a":[1,2],"b":"c"})");
  EXPECT_EQ(describe(nlohmann::json(4.5)), "the number 4.5");
  EXPECT_EQ(describe(nlohmann::json(true)), "true");
  EXPECT_EQ(describe(nlohmann::json(nullptr)), "null");
  EXPECT_EQ(describe(nlohmann::ordered_json::array({1, "x"})), R"(a list [1,"x"])");
}

}  // namespace
}  // namespace dh::json
