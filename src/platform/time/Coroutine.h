#pragma once
// The standard coroutine types under one name, `co::`. The web build's libc++ (13) has them only as
// <experimental/coroutine>; its clang still compiles C++20 coroutines through that header.
#if __has_include(<coroutine>)
#include <coroutine>
namespace co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace co
#else
#include <experimental/coroutine>
namespace co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace co
#endif
