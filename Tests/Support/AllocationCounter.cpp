#include "Support/AllocationCounter.hpp"

#include <cstdlib>
#include <new>

namespace {
std::size_t allocations = 0;
}

std::size_t test_support::allocationCount() { return allocations; }

// The replaced pair is malloc and free throughout; the compiler sees only one side when it inlines.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
