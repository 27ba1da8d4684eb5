#pragma once
// The whole set of replaceable global allocation functions, on top of one counting allocator the including
// file defines: `void* CountedAllocate(std::size_t n, std::size_t align)` (align 0: the default), which
// returns nullptr when memory runs out. Include it in exactly one file of a program or library.
#include <cstdlib>
#include <new>

void* CountedAllocate(std::size_t n, std::size_t align);

void* operator new(std::size_t n) {
    if (void* p = CountedAllocate(n, 0)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return CountedAllocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return CountedAllocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = CountedAllocate(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
