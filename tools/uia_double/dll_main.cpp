// In-process COM server of the UI Automation double: the class objects for
// CLSID_CUIAutomation and CLSID_CUIAutomation8. Registration is the test
// support's job (it writes HKLM\Software\Classes\CLSID\{...}\InprocServer32).
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>

#include <atomic>

#include "tools/uia_double/automation.h"
#include "tools/uia_double/com_object.h"
#include "tools/uia_double/live_tree.h"

namespace uiadouble {
namespace {

// Objects of the double alive in this process; DllCanUnloadNow reads it together with g_locks.
std::atomic<long> g_objects{0};
// LockServer(TRUE) calls less LockServer(FALSE) calls.
std::atomic<long> g_locks{0};

// Creation fails, in every process, while the shared state asks for it.
HRESULT CreationFailure() { return LiveTree::Instance().CreationFailure(); }

// Every attempt to create an automation object counts once, refused or not;
// either switch can refuse it.
HRESULT RecordAttempt() { return LiveTree::Instance().Record(0, fakeshell::Call::CreateAutomation); }

// The factory is not a ComObjectBase, so it counts neither in g_objects nor in the shared
// live-object count.
class ClassFactory : public IClassFactory {
public:
    explicit ClassFactory(bool version8) : version8_(version8) {}
    virtual ~ClassFactory() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            AddRef();
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Recorded first, so an attempt is counted even when aggregation or a failure refuses it.
        const HRESULT injected = RecordAttempt();
        if (outer) return CLASS_E_NOAGGREGATION;
        // A shared creation failure takes precedence over a failure injected through
        // RecordAttempt.
        const HRESULT failure = CreationFailure();
        if (FAILED(failure)) return failure;
        if (FAILED(injected)) return injected;
        auto* automation = new Automation(version8_);
        // The new object holds one reference. QueryInterface adds the caller's and Release drops
        // the initial one, so a failed query deletes the object.
        const HRESULT hr = automation->QueryInterface(riid, out);
        automation->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        g_locks += lock ? 1 : -1;
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{1};
    bool version8_;
};

}  // namespace

void ObjectCreated() {
    ++g_objects;
    LiveTree::Instance().AddLiveObjects(1);
}

void ObjectDestroyed() {
    --g_objects;
    LiveTree::Instance().AddLiveObjects(-1);
}

long LiveObjectCount() { return g_objects.load(); }

}  // namespace uiadouble

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // CUIAutomation8 gives a version-8 factory; any CLSID other than the two is refused.
    const bool version8 = rclsid == __uuidof(CUIAutomation8);
    if (!version8 && rclsid != __uuidof(CUIAutomation)) return CLASS_E_CLASSNOTAVAILABLE;
    const HRESULT failure = uiadouble::CreationFailure();
    // No factory is made, but the attempt is still recorded; its own result is ignored.
    if (FAILED(failure)) {
        uiadouble::RecordAttempt();
        return failure;
    }
    // Same reference hand-off as in CreateInstance: a failed query deletes the factory.
    auto* factory = new uiadouble::ClassFactory(version8);
    const HRESULT hr = factory->QueryInterface(riid, out);
    factory->Release();
    return hr;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
    // Unloading is allowed only when no object is alive and no lock is held.
    return uiadouble::g_objects.load() == 0 && uiadouble::g_locks.load() == 0 ? S_OK : S_FALSE;
}
