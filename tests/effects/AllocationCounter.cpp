// The shared allocation counter, built into this test executable as well.
#include "support/AllocationCounter.cpp"
