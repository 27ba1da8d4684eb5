// The tests' allocation counter (it replaces the global allocation functions), built into the benchmarks.
#include "../tests/support/AllocationCounter.cpp"
