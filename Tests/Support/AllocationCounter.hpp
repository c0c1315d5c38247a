#pragma once

#include <cstddef>

namespace test_support {

// Every allocation of the process through operator new, counted by the replaced operator of the
// AllocationCounter object library, so a benchmark can report what its loop allocates.
std::size_t allocationCount();

} // namespace test_support
