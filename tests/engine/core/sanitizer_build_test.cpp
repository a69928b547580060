// The sanitizer build stops at a float cast to an integer that cannot hold it, a check GCC's
// `undefined` group leaves out: without it a NaN or a 1e300 taken for a frame count runs on with a
// garbage number.
#include <gtest/gtest.h>

#include <limits>

namespace {

#if defined(DEEPHAUL_SANITIZED)

template <class T>
T opaque(T v) {
  volatile T keep = v;  // the compiler may not fold the operation away
  return keep;
}

TEST(SanitizerBuildDeathTest, AFloatCastToAnIntegerThatCannotHoldItStops) {
  for (const double v :
       {1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    EXPECT_DEATH((void)opaque(static_cast<long>(opaque(v))), "runtime error: .* is outside the range") << v;
  EXPECT_DEATH((void)opaque(static_cast<int>(opaque(3e9f))), "runtime error");
}

TEST(SanitizerBuildDeathTest, CastsInRangeAndDivisionByZeroPass) {
  EXPECT_EQ(opaque(static_cast<long>(opaque(1e15))), 1'000'000'000'000'000L);
  // The economy divides by zero on purpose and keeps the infinity.
  EXPECT_EQ(opaque(opaque(1.0f) / opaque(0.0f)), std::numeric_limits<float>::infinity());
}

#endif

}  // namespace
