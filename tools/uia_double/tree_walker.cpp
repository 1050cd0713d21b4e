/*
 * Implements a tree walker whose view is fixed by one condition of the double. Every move funnels
 * into Go, which finds the double's element behind the interface pointer, enters the walk call in
 * the live tree and locates the element again. Target then picks the neighbour through the view
 * functions, and the result is wrapped as a new element built with the given or default cache
 * plan. The BuildCache variants only add turning a cache request into a plan first.
 */
#include "tools/uia_double/tree_walker.h"

#include <wrl/client.h>

#include <vector>

#include "tools/uia_double/cache_request.h"
#include "tools/uia_double/com_object.h"
#include "tools/uia_double/element.h"
#include "tools/uia_double/tree_view.h"
#include "tools/uia_double/uia_errors.h"

namespace uiadouble {
namespace {

using fakeshell::Call;
using Microsoft::WRL::ComPtr;

// The six walker moves; each public method maps to one of them.
enum class Move { Parent, FirstChild, LastChild, NextSibling, PreviousSibling, Normalize };

class TreeWalker : public ComObjectBase, public IUIAutomationTreeWalker {
public:
    // condition_ holds a reference to the condition for get_Condition; impl_ is the double's
    // implementation of that same condition, taken once in CreateTreeWalker and used for every
    // match.
    TreeWalker(std::shared_ptr<Session> session, IUIAutomationCondition* condition, ConditionImpl* impl)
        : session_(std::move(session)), condition_(condition), impl_(impl) {}

    UIADOUBLE_REFCOUNT
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == __uuidof(IUIAutomationTreeWalker))
            return Hand(static_cast<IUIAutomationTreeWalker*>(this), out);
        return E_NOINTERFACE;
    }

    HRESULT STDMETHODCALLTYPE GetParentElement(IUIAutomationElement* e, IUIAutomationElement** r) override {
        return Go(Move::Parent, e, nullptr, r);
    }
    HRESULT STDMETHODCALLTYPE GetFirstChildElement(IUIAutomationElement* e, IUIAutomationElement** r) override {
        return Go(Move::FirstChild, e, nullptr, r);
    }
    HRESULT STDMETHODCALLTYPE GetLastChildElement(IUIAutomationElement* e, IUIAutomationElement** r) override {
        return Go(Move::LastChild, e, nullptr, r);
    }
    HRESULT STDMETHODCALLTYPE GetNextSiblingElement(IUIAutomationElement* e, IUIAutomationElement** r) override {
        return Go(Move::NextSibling, e, nullptr, r);
    }
    HRESULT STDMETHODCALLTYPE GetPreviousSiblingElement(IUIAutomationElement* e, IUIAutomationElement** r) override {
        return Go(Move::PreviousSibling, e, nullptr, r);
    }
    HRESULT STDMETHODCALLTYPE NormalizeElement(IUIAutomationElement* e, IUIAutomationElement** r) override {
        return Go(Move::Normalize, e, nullptr, r);
    }
    HRESULT STDMETHODCALLTYPE GetParentElementBuildCache(IUIAutomationElement* e, IUIAutomationCacheRequest* c,
                                                         IUIAutomationElement** r) override {
        return GoCached(Move::Parent, e, c, r);
    }
    HRESULT STDMETHODCALLTYPE GetFirstChildElementBuildCache(IUIAutomationElement* e, IUIAutomationCacheRequest* c,
                                                             IUIAutomationElement** r) override {
        return GoCached(Move::FirstChild, e, c, r);
    }
    HRESULT STDMETHODCALLTYPE GetLastChildElementBuildCache(IUIAutomationElement* e, IUIAutomationCacheRequest* c,
                                                            IUIAutomationElement** r) override {
        return GoCached(Move::LastChild, e, c, r);
    }
    HRESULT STDMETHODCALLTYPE GetNextSiblingElementBuildCache(IUIAutomationElement* e, IUIAutomationCacheRequest* c,
                                                              IUIAutomationElement** r) override {
        return GoCached(Move::NextSibling, e, c, r);
    }
    HRESULT STDMETHODCALLTYPE GetPreviousSiblingElementBuildCache(IUIAutomationElement* e,
                                                                  IUIAutomationCacheRequest* c,
                                                                  IUIAutomationElement** r) override {
        return GoCached(Move::PreviousSibling, e, c, r);
    }
    HRESULT STDMETHODCALLTYPE NormalizeElementBuildCache(IUIAutomationElement* e, IUIAutomationCacheRequest* c,
                                                         IUIAutomationElement** r) override {
        return GoCached(Move::Normalize, e, c, r);
    }
    HRESULT STDMETHODCALLTYPE get_Condition(IUIAutomationCondition** condition) override {
        if (!condition) return E_POINTER;
        return Hand(condition_.Get(), reinterpret_cast<void**>(condition));
    }

private:
    // A cache request that cannot be turned into a plan fails with E_INVALIDARG before any call is
    // entered, and the result is cleared when one is given.
    HRESULT GoCached(Move move, IUIAutomationElement* from, IUIAutomationCacheRequest* request,
                     IUIAutomationElement** result) {
        CachePlan plan;
        if (!PlanOf(request, plan)) {
            if (result) *result = nullptr;
            return E_INVALIDARG;
        }
        return Go(move, from, &plan, result);
    }

    // A move that finds nothing returns S_OK with a null result, which is how the walker reports
    // no parent, child or sibling.
    HRESULT Go(Move move, IUIAutomationElement* from, const CachePlan* plan, IUIAutomationElement** result) {
        if (!result) return E_POINTER;
        *result = nullptr;
        // Elements from other implementations are rejected.
        Element* element = ElementOf(from);
        if (!element) return E_INVALIDARG;
        // An element without a reference still records the walk, so a failure returned by Record
        // comes back as is; otherwise the move fails with kInvalidOperation.
        if (!element->hasReference()) {
            const HRESULT injected = LiveTree::Instance().Record(element->key().hwnd, Call::TreeWalk);
            return FAILED(injected) ? injected : kInvalidOperation;
        }
        // Enter comes before the lookup, so a failure from Enter is returned ahead of a missing
        // element.
        HRESULT hr = LiveTree::Instance().Enter(*session_, element->key().hwnd, Call::TreeWalk, fakeshell::kOpWalk,
                                                 element->key().uid);
        if (FAILED(hr)) return hr;
        Located located;
        hr = LiveTree::Instance().Locate(element->key(), located);
        if (FAILED(hr)) return hr;
        const fakeshell::Element* target = Target(move, located);
        if (!target) return S_OK;
        // Moves without a cache request use the default plan.
        const CachePlan used = plan ? *plan : DefaultPlan();
        *result = Element::Make(session_, located, *target, used, 0).Detach();
        return S_OK;
    }

    // Computes the target without building anything; a null return means there is no such
    // neighbour in the view.
    const fakeshell::Element* Target(Move move, const Located& located) const {
        const fakeshell::Element& self = located.element();
        std::vector<const fakeshell::Element*> list;
        switch (move) {
        // An element already in the view, or the root, normalises to itself; any other element
        // normalises to its nearest ancestor in the view.
        case Move::Normalize:
            if (located.isRoot() || impl_->Matches(ViewAt(located, self))) return &self;
            return ViewParent(located, impl_);
        case Move::Parent:
            return ViewParent(located, impl_);
        // Children come from the view, so a hidden child's children are candidates; the first or
        // last of that flattened list is chosen.
        case Move::FirstChild:
        case Move::LastChild:
            ViewChildren(located, self, impl_, list);
            if (list.empty()) return nullptr;
            return move == Move::FirstChild ? list.front() : list.back();
        // Siblings are neighbours among the view children of the view parent. For example, with
        // view children A, B, C and self B, next is C and previous is A, while previous from A is
        // null. An element hidden by the view is not in the list, so it gets null.
        case Move::NextSibling:
        case Move::PreviousSibling: {
            const fakeshell::Element* parent = ViewParent(located, impl_);
            if (!parent) return nullptr;
            ViewChildren(located, *parent, impl_, list);
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i] != &self) continue;
                if (move == Move::NextSibling) return i + 1 < list.size() ? list[i + 1] : nullptr;
                return i > 0 ? list[i - 1] : nullptr;
            }
            return nullptr;
        }
        }
        return nullptr;
    }

    // session_ is passed on to every element the walker creates.
    std::shared_ptr<Session> session_;
    ComPtr<IUIAutomationCondition> condition_;
    ConditionImpl* impl_;
};

}  // namespace

HRESULT CreateTreeWalker(const std::shared_ptr<Session>& session, IUIAutomationCondition* condition,
                         IUIAutomationTreeWalker** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only conditions built by the double have an implementation; any other condition gives
    // E_INVALIDARG.
    ConditionImpl* impl = ConditionOf(condition);
    if (!impl) return E_INVALIDARG;
    *out = new TreeWalker(session, condition, impl);
    return S_OK;
}

}  // namespace uiadouble
