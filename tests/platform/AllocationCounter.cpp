// The shared allocation counter, built into this test executable as well.
#include "../alloc/AllocationCounter.cpp"
