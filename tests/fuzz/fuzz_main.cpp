// libFuzzer's entry points for one target, chosen when the binary is built (DH_FUZZ_TARGET).
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.hpp"

namespace {
dh::fuzz::Entry entry = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const dh::fuzz::Target* target = dh::fuzz::findTarget(DH_FUZZ_TARGET);
  if (target == nullptr) {
    std::fprintf(stderr, "no fuzz target named %s\n", DH_FUZZ_TARGET);
    std::abort();
  }
  entry = target->run;
  dh::fuzz::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  entry(data, size);
  return 0;
}
