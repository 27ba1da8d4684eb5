#pragma once
// Counts calls of the global allocation functions, which AllocationCounter.cpp replaces for this test
// executable only. Kept in its own file so no caller sees (and inlines) the replacements.
namespace AllocationCounter {
void Start();
long Stop();  // allocations since Start
}  // namespace AllocationCounter
