#pragma once

// Counts the operator new calls made on this thread while it exists, to prove that audio code
// does not allocate.
class AllocationCounter
{
public:
    AllocationCounter();
    long count() const;

private:
    long start_;
};
