// Saved texts are outside data too (a damaged or hand-edited store): what JSON cannot hold for us
// is a FormError, which the readers turn into "keep the default, move the text aside".
#include <gtest/gtest.h>

#include <string>

#include "game/state/saved_json.hpp"

namespace dh::game::saved_json {
namespace {

TEST(SavedJsonLimits, HugeNumbersAndDeepNestingAreFormErrors) {
  const std::string cases[] = {
      R"({"value":1e999})",
      R"({"dictionary":{"keyData":[0],"valueData":[{"value":-1e400}]}})",
      "{\"list\":" + std::string(60000, '[') + std::string(60000, ']') + "}",
      std::string(100000, '{'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    try {
      (void)parse(text);
      ADD_FAILURE() << "parsed";
    } catch (const FormError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("not valid JSON: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace dh::game::saved_json
