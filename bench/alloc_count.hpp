#pragma once
// Every allocation of the benchmark program is counted (the replacement operator new lives in
// alloc_count.cpp), so a benchmark can show its frame loop makes none.
#include <cstddef>

namespace dh::bench {
[[nodiscard]] std::size_t allocationCount();
}
