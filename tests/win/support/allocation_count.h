#pragma once
#include <windows.h>

// Counts the C++ heap allocations (global operator new) one thread makes
// while a counter exists. The test program replaces the global allocation
// functions for this (allocation_count.cpp); they only add a counter to the
// standard behaviour. One counter at a time.
class AllocationCounter {
public:
    // Counts the calling thread's allocations from now on.
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long count() const;
};
