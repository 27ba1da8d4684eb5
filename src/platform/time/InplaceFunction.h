/*
 * Stores a callable in a fixed buffer and reaches it through two plain function pointers, one that
 * invokes it and one that destroys, copies or moves it. The converting constructor knows the
 * concrete type, and the captureless lambdas it creates carry that type into the later operations.
 * Both pointers are set and cleared together; while they are null the buffer holds no object.
 */
#pragma once
// A callable with fixed inline storage: never touches the heap, so tweens and callbacks
// created during play allocate nothing. Captures larger than the buffer fail to compile.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

template <typename Sig, std::size_t Size = 48>
class InplaceFunction;

template <typename R, typename... Args, std::size_t Size>
class InplaceFunction<R(Args...), Size> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}
    // Excluding the class itself keeps this template from capturing a copy of a non-const object,
    // for which it would match better than the copy constructor.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InplaceFunction> &&
                                                      std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
    InplaceFunction(F&& f) {
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= Size, "capture too large for InplaceFunction");
        static_assert(alignof(Fn) <= alignof(std::max_align_t));
        new (_buf) Fn(std::forward<F>(f));
        _call = [](void* p, Args... a) -> R { return (*static_cast<Fn*>(p))(std::forward<Args>(a)...); };
        _ops = [](Op op, void* dst, void* src) {
            if (op == Op::Destroy)
                static_cast<Fn*>(dst)->~Fn();
            else if (op == Op::Copy)
                new (dst) Fn(*static_cast<const Fn*>(src));
            else {
                // A move also ends the source object's life, so MoveFrom only has to null the
                // source's pointers.
                new (dst) Fn(std::move(*static_cast<Fn*>(src)));
                static_cast<Fn*>(src)->~Fn();
            }
        };
    }
    InplaceFunction(const InplaceFunction& o) { CopyFrom(o); }
    InplaceFunction(InplaceFunction&& o) noexcept { MoveFrom(o); }
    InplaceFunction& operator=(const InplaceFunction& o) {
        if (this != &o) {
            Reset();
            CopyFrom(o);
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            MoveFrom(o);
        }
        return *this;
    }
    InplaceFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const { return _call != nullptr; }
    // The object must not be empty, since the call goes straight through the pointer.
    R operator()(Args... a) const {
        return _call(const_cast<unsigned char*>(_buf), std::forward<Args>(a)...);
    }
    void Reset() {
        // Does nothing on an empty object, so it may be repeated.
        if (_ops) _ops(Op::Destroy, _buf, nullptr);
        _call = nullptr;
        _ops = nullptr;
    }

private:
    enum class Op { Destroy, Copy, Move };
    void CopyFrom(const InplaceFunction& o) {
        if (o._ops) o._ops(Op::Copy, _buf, const_cast<unsigned char*>(o._buf));
        _call = o._call;
        _ops = o._ops;
    }
    void MoveFrom(InplaceFunction& o) {
        if (o._ops) o._ops(Op::Move, _buf, o._buf);
        _call = o._call;
        _ops = o._ops;
        o._call = nullptr;
        o._ops = nullptr;
    }
    alignas(std::max_align_t) unsigned char _buf[Size];
    R (*_call)(void*, Args...) = nullptr;
    void (*_ops)(Op, void*, void*) = nullptr;
};
