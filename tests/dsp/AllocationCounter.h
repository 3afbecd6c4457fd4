#pragma once

// Counts the allocations (operator new, and malloc, calloc and realloc outside sanitizer builds)
// made on this thread while it exists, to prove that audio code does not allocate.
class AllocationCounter
{
public:
    AllocationCounter();
    long count() const;

private:
    long start_;
};
