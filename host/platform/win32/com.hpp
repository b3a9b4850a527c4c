#pragma once
// Ownership and callbacks for the C-style COM interfaces of webview2_api.hpp:
// ComPtr holds one reference; Callback implements a one-method handler
// interface (slot 3, Invoke) with a C++ function object.
#include <windows.h>

#include <atomic>
#include <type_traits>
#include <utility>

#include "webview2_api.hpp"

namespace tessivar::win32 {

template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds (an out-pointer's).
    explicit ComPtr(Interface* owned) : pointer_(owned) {}
    ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
        if (pointer_) pointer_->lpVtbl->AddRef(pointer_);
    }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Adds a reference of our own to a borrowed pointer.
    static ComPtr borrow(Interface* borrowed) {
        if (borrowed) borrowed->lpVtbl->AddRef(borrowed);
        return ComPtr(borrowed);
    }

    void reset() {
        if (auto* old = std::exchange(pointer_, nullptr)) old->lpVtbl->Release(old);
    }
    // For out-parameters: drops what is held and gives the slot.
    Interface** put() {
        reset();
        return &pointer_;
    }
    Interface* get() const { return pointer_; }
    const auto* operator->() const { return pointer_->lpVtbl; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // QueryInterface; empty when the object does not have the interface.
    template <class Other>
    ComPtr<Other> query() const {
        ComPtr<Other> other;
        if (pointer_ && FAILED(pointer_->lpVtbl->QueryInterface(pointer_, wv2::iid_of<Other>,
                                                                reinterpret_cast<void**>(other.put()))))
            other.reset();
        return other;
    }

private:
    Interface* pointer_ = nullptr;
};

namespace detail {

template <class Slot>
struct InvokeSlot;

template <class Self, class... Args>
struct InvokeSlot<HRESULT(STDMETHODCALLTYPE*)(Self*, Args...)> {
    template <class Object>
    static HRESULT STDMETHODCALLTYPE call(Self* self, Args... args) {
        return Object::from(self)->function(args...);
    }
};

inline constexpr GUID iunknown_id = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace detail

// The interface part of an object the program implements, kept apart from
// the object's own members: a standard-layout pair whose first member is the
// pointer the runtime holds, so that pointer converts back to the pair, which
// names its owner. (A cast straight to the owning class would need that class
// to be standard-layout, which one holding std::function and std::atomic is not.)
template <class Interface, class Owner>
struct Implemented {
    Interface com;
    Owner* owner;

    static Owner* owner_of(Interface* self) { return reinterpret_cast<Implemented*>(self)->owner; }
};

// A handler object whose Invoke calls `function`; the runtime holds it by
// reference count, and it deletes itself when the last reference goes.
template <class Interface, class Function>
class Callback {
    using Vtbl = std::remove_const_t<std::remove_pointer_t<decltype(Interface::lpVtbl)>>;
    using Slot = detail::InvokeSlot<decltype(Vtbl::Invoke)>;
    using Part = Implemented<Interface, Callback>;
    static_assert(std::is_standard_layout_v<Part>);

public:
    // The new object, with one reference that the ComPtr holds.
    static ComPtr<Interface> make(Function function) {
        auto* object = new Callback(std::move(function));
        return ComPtr<Interface>(&object->part_.com);
    }

    static Callback* from(Interface* self) { return Part::owner_of(self); }

    Function function;

private:
    explicit Callback(Function f) : function(std::move(f)) {}

    static HRESULT STDMETHODCALLTYPE query(Interface* self, REFIID id, void** out) {
        if (!out) return E_POINTER;
        if (IsEqualGUID(id, wv2::iid_of<Interface>) || IsEqualGUID(id, detail::iunknown_id)) {
            add_ref(self);
            *out = self;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    static ULONG STDMETHODCALLTYPE add_ref(Interface* self) { return ++from(self)->references_; }
    static ULONG STDMETHODCALLTYPE release(Interface* self) {
        const ULONG left = --from(self)->references_;
        if (left == 0) delete from(self);
        return left;
    }

    static constexpr Vtbl table{query, add_ref, release, &Slot::template call<Callback>};
    Part part_{{&table}, this};
    std::atomic<ULONG> references_{1};
};

template <class Interface, class Function>
ComPtr<Interface> make_callback(Function function) {
    return Callback<Interface, Function>::make(std::move(function));
}

}  // namespace tessivar::win32
