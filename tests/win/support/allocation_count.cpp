/*
 * Replaces the global operator new and delete for the test binary so that AllocationCounter can
 * count the heap allocations made on the thread that constructed it. Constructing a counter resets
 * the shared tally and records its thread, destroying it stops counting, and count() reads the
 * tally. The state is global, so a second counter resets and redirects the first, and destroying
 * either one stops both. Every form of new allocates with malloc and every form of delete frees
 * with free, so the replaced forms pair with each other.
 */
#include "support/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<DWORD> g_countedThread{0};
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size) {
    if (g_countedThread.load(std::memory_order_relaxed) == GetCurrentThreadId())
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request becomes 1 byte, so new still returns a distinct non-null pointer.
    return std::malloc(size ? size : 1);
}
}  // namespace

AllocationCounter::AllocationCounter() {
    g_allocations = 0;
    g_countedThread = GetCurrentThreadId();
}

// The tally stays readable after counting stops, until the next counter resets it.
AllocationCounter::~AllocationCounter() { g_countedThread = 0; }

long AllocationCounter::count() const { return g_allocations.load(); }

// Only this form throws when malloc fails; the nothrow forms return null instead.
void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
// The array and nothrow forms go through the same counting path.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
