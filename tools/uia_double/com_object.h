#pragma once
#include <windows.h>
#include <ole2.h>

#include <atomic>

// Reference counting shared by every object of the double, and the count of
// live objects that DllCanUnloadNow and the tests (through the shared state)
// read.

namespace uiadouble {

// Objects alive in this process; the shared per-process count follows it.
void ObjectCreated();
void ObjectDestroyed();
long LiveObjectCount();

// The double's own objects answer QueryInterface for this id with a pointer
// to their implementation, so an interface handed back by the caller can be
// recognised as one of ours (and anything else refused).
// {B9F5C1E2-7D43-4C6A-8E21-5A0F3D9C7B01}
constexpr GUID kImplementationId = {0xb9f5c1e2, 0x7d43, 0x4c6a, {0x8e, 0x21, 0x5a, 0x0f, 0x3d, 0x9c, 0x7b, 0x01}};

class ComObjectBase {
public:
    ComObjectBase() { ObjectCreated(); }
    virtual ~ComObjectBase() { ObjectDestroyed(); }
    ComObjectBase(const ComObjectBase&) = delete;
    ComObjectBase& operator=(const ComObjectBase&) = delete;

protected:
    ULONG AddRefImpl() { return ++refs_; }
    ULONG ReleaseImpl() {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// Declares AddRef/Release for a class deriving from ComObjectBase and one
// interface.
#define UIADOUBLE_REFCOUNT                                             \
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); } \
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

template <typename T>
HRESULT Hand(T* object, void** out) {
    object->AddRef();
    *out = object;
    return S_OK;
}

// The implementation behind an interface pointer, when it is one of ours of
// type Impl; no reference is added.
template <typename Impl>
Impl* ImplementationOf(IUnknown* unknown) {
    if (!unknown) return nullptr;
    void* found = nullptr;
    if (FAILED(unknown->QueryInterface(kImplementationId, &found)) || !found) return nullptr;
    auto* base = static_cast<ComObjectBase*>(found);
    Impl* impl = dynamic_cast<Impl*>(base);
    unknown->Release();
    return impl;
}

}  // namespace uiadouble
