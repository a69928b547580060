/*
 * Checks that a log::Capture records the lines logged while it exists, with level and formatted
 * text. Captures may overlap, and the console level does not filter what they receive.
 */
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

namespace dh {
namespace {

TEST(Log, CaptureRecordsLinesWithTheirLevels) {
  log::Capture capture;
  log::message("hello {}", 42);
  log::warning("careful");
  log::error("<color=#ff0000>broken</color>");
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_EQ(capture.lines()[0].level, log::Level::message);
  EXPECT_EQ(capture.lines()[0].text, "hello 42");
  EXPECT_TRUE(capture.contains(log::Level::warning, "care"));
  // Level and text must match in the same line: "care" was logged, but as a warning.
  EXPECT_FALSE(capture.contains(log::Level::error, "care"));
  EXPECT_TRUE(capture.contains(log::Level::error, "<color=#ff0000>"));
  EXPECT_EQ(capture.count(log::Level::warning), 1u);
  capture.clear();
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Log, CapturesNestAndStopWhenTheyEnd) {
  log::Capture outer;
  {
    log::Capture inner;
    log::message("both");
    // The line reaches both open captures, so the outer one counts two messages in the end.
    EXPECT_EQ(inner.count(log::Level::message), 1u);
  }
  log::message("outer only");
  EXPECT_EQ(outer.count(log::Level::message), 2u);
  EXPECT_TRUE(outer.contains(log::Level::message, "outer only"));
}

TEST(Log, LinesBelowTheConsoleLevelStillReachCaptures) {
  log::setConsoleLevel(log::Level::error);
  log::Capture capture;
  log::message("quiet");
  // The level is not tied to the test's scope, so it is put back before the checks.
  log::setConsoleLevel(log::Level::message);
  EXPECT_TRUE(capture.contains(log::Level::message, "quiet"));
}

}  // namespace
}  // namespace dh
