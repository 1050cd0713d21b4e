/*
 * Serves the text pattern of a modelled element. TextPattern hands out a document range, and each
 * TextRange stores only the session and the element key, so every read locates the element again
 * in the live tree and shows its current state. Reads that pass through LiveTree's Enter do so
 * before LocateText, which fails with element-not-available once the element is gone or no longer
 * offers text. Text attributes come from the element's TextStyle, where each attribute carries a
 * kind that chooses between a real value and one of the two reserved objects; the range's text is
 * the element's name.
 */
#include "tools/uia_double/text_pattern.h"

#include "tools/uia_double/uia_errors.h"

#include "tools/uia_double/com_object.h"
#include "tools/uia_double/element.h"
#include "tools/uia_double/properties.h"
#include "reader/uia_text_interfaces_win.h"

namespace uiadouble {
namespace {

using fakeshell::AttributeKind;
using fakeshell::Call;
using Microsoft::WRL::ComPtr;

// Resolves the element behind a pattern or range; it must still exist and
// still offer text.
HRESULT LocateText(const ElementKey& key, Located& located) {
    // A failure from Locate is returned unchanged; only a found element that has lost its text is
    // mapped to kElementNotAvailable here.
    const HRESULT hr = LiveTree::Instance().Locate(key, located);
    if (FAILED(hr)) return hr;
    return located.element().hasText ? S_OK : kElementNotAvailable;
}

// Fills a VT_UNKNOWN with one of the static reserved objects, taking no AddRef since they need no
// reference counting. Any kind other than Mixed, Value included, gives the not-supported value, so
// callers pass only non-Value kinds.
void SetReserved(AttributeKind kind, VARIANT* out) {
    out->vt = VT_UNKNOWN;
    out->punkVal = kind == AttributeKind::Mixed ? MixedAttributeValue() : NotSupportedValue();
}

// A range always spans the whole text of one element, named by key_; it has no endpoints, which is
// why comparison reduces to key equality.
class TextRange : public ComObjectBase, public IUIAutomationTextRange {
public:
    TextRange(std::shared_ptr<Session> session, ElementKey key) : session_(std::move(session)), key_(key) {}

    UIADOUBLE_REFCOUNT
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == __uuidof(IUIAutomationTextRange))
            return Hand(static_cast<IUIAutomationTextRange*>(this), out);
        // Answering kImplementationId with the ComObjectBase pointer, after an AddRef, lets code
        // in the double that knows this id get back to the concrete object from an interface
        // pointer.
        if (riid == kImplementationId) {
            AddRef();
            *out = static_cast<ComObjectBase*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    // The clone shares the session and key, so it reads the same element as this range.
    HRESULT STDMETHODCALLTYPE Clone(IUIAutomationTextRange** clonedRange) override {
        if (!clonedRange) return E_POINTER;
        *clonedRange = new TextRange(session_, key_);
        return S_OK;
    }
    // Ranges are the same when both name the same element key; a range from any other
    // implementation is rejected with E_INVALIDARG rather than reported as different.
    HRESULT STDMETHODCALLTYPE Compare(IUIAutomationTextRange* range, BOOL* areSame) override {
        if (!areSame) return E_POINTER;
        TextRange* other = ImplementationOf<TextRange>(range);
        if (!other) return E_INVALIDARG;
        *areSame = other->key_ == key_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint, IUIAutomationTextRange*,
                                               TextPatternRangeEndpoint, int*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL, IUIAutomationTextRange**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindText(BSTR, BOOL, BOOL, IUIAutomationTextRange**) override { return E_NOTIMPL; }

    // The id check comes first, then Enter, then the lookup, so an id outside 40000 to 40042 fails
    // before any call is entered. An in-range attribute yields a real value, a reserved object, or
    // not-supported for attributes the style does not model.
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attr, VARIANT* value) override {
        if (!value) return E_POINTER;
        // Initialised first so that every early return leaves the caller a VT_EMPTY variant.
        VariantInit(value);
        if (attr < kFirstTextAttributeId || attr > kLastTextAttributeId) return E_INVALIDARG;
        HRESULT hr =
            LiveTree::Instance().Enter(*session_, key_.hwnd, Call::GetAttributeValue, fakeshell::kOpText, key_.uid);
        if (FAILED(hr)) return hr;
        Located located;
        hr = LocateText(key_, located);
        if (FAILED(hr)) return hr;
        const fakeshell::TextStyle& style = located.element().text;
        switch (attr) {
        case kFontNameAttributeId:
            // A font name whose kind is not Value leaves the switch and is turned into its
            // reserved object after it, while the other attributes do this inline.
            if (style.fontNameKind != AttributeKind::Value) break;
            value->vt = VT_BSTR;
            value->bstrVal = SysAllocStringLen(style.fontName.data(), static_cast<UINT>(style.fontName.size()));
            return S_OK;
        case kFontSizeAttributeId:
            // For example, a style with sizeKind Mixed yields VT_UNKNOWN holding the
            // mixed-attribute object, not a number.
            if (style.sizeKind != AttributeKind::Value) {
                SetReserved(style.sizeKind, value);
                return S_OK;
            }
            value->vt = VT_R8;
            value->dblVal = style.size;
            return S_OK;
        case kFontWeightAttributeId:
            if (style.weightKind != AttributeKind::Value) {
                SetReserved(style.weightKind, value);
                return S_OK;
            }
            value->vt = VT_I4;
            value->lVal = style.weight;
            return S_OK;
        case kForegroundColorAttributeId:
            if (style.colorKind != AttributeKind::Value) {
                SetReserved(style.colorKind, value);
                return S_OK;
            }
            value->vt = VT_I4;
            // The colour is cast to LONG so it can travel as VT_I4.
            value->lVal = static_cast<LONG>(style.color);
            return S_OK;
        // Attributes inside the valid range that the model has no field for read as not-supported,
        // not as an error.
        default:
            SetReserved(AttributeKind::NotSupported, value);
            return S_OK;
        }
        // Reached only from the font-name case.
        SetReserved(style.fontNameKind, value);
        return S_OK;
    }

    // Answers from the element's rectangle directly, without entering a call first, and reports at
    // most one rectangle.
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** boundingRects) override {
        if (!boundingRects) return E_POINTER;
        *boundingRects = nullptr;
        Located located;
        const HRESULT hr = LocateText(key_, located);
        if (FAILED(hr)) return hr;
        const RECT& r = located.element().rect;
        // A rectangle with no width or no height yields an empty array rather than a failure. For
        // example, left 10, top 20, right 110, bottom 50 gives the values 10, 20, 100, 30.
        const bool empty = r.left >= r.right || r.top >= r.bottom;
        *boundingRects = SafeArrayCreateVector(VT_R8, 0, empty ? 0 : 4);
        if (!*boundingRects) return E_OUTOFMEMORY;
        if (!empty) {
            double values[4] = {static_cast<double>(r.left), static_cast<double>(r.top),
                                static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)};
            for (LONG i = 0; i < 4; ++i) SafeArrayPutElement(*boundingRects, &i, &values[i]);
        }
        return S_OK;
    }

    // Built straight from the stored key, with no Enter and no lookup.
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IUIAutomationElement** enclosingElement) override {
        if (!enclosingElement) return E_POINTER;
        *enclosingElement = new Element(session_, key_);
        return S_OK;
    }

    // maxLength -1 means no limit, values below -1 are rejected, and a non-negative value
    // truncates; for a name "Clock" and maxLength 3 the text is "Clo".
    HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        if (maxLength < -1) return E_INVALIDARG;
        HRESULT hr =
            LiveTree::Instance().Enter(*session_, key_.hwnd, Call::GetText, fakeshell::kOpText, key_.uid);
        if (FAILED(hr)) return hr;
        Located located;
        hr = LocateText(key_, located);
        if (FAILED(hr)) return hr;
        const std::wstring& name = located.element().name.text;
        size_t length = name.size();
        if (maxLength >= 0 && static_cast<size_t>(maxLength) < length) length = static_cast<size_t>(maxLength);
        // A range's text is never a null string, even for a null name.
        *text = SysAllocStringLen(name.data(), static_cast<UINT>(length));
        return *text ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT STDMETHODCALLTYPE Move(TextUnit, int, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint, TextUnit, int, int*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint, IUIAutomationTextRange*,
                                                  TextPatternRangeEndpoint) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Select() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL) override { return E_NOTIMPL; }
    // A range has no child elements here, so the array is always empty.
    HRESULT STDMETHODCALLTYPE GetChildren(IUIAutomationElementArray** children) override {
        if (!children) return E_POINTER;
        *children = new ElementArray({});
        return S_OK;
    }

private:
    std::shared_ptr<Session> session_;
    ElementKey key_;
};

// Like TextRange, this keeps only the session and key, but it does not answer kImplementationId,
// so it cannot be recovered as a concrete object the way a range can.
class TextPattern : public ComObjectBase, public IUIAutomationTextPattern {
public:
    TextPattern(std::shared_ptr<Session> session, ElementKey key) : session_(std::move(session)), key_(key) {}

    UIADOUBLE_REFCOUNT
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == __uuidof(IUIAutomationTextPattern))
            return Hand(static_cast<IUIAutomationTextPattern*>(this), out);
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE RangeFromPoint(POINT, IUIAutomationTextRange**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RangeFromChild(IUIAutomationElement*, IUIAutomationTextRange**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSelection(IUIAutomationTextRangeArray**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVisibleRanges(IUIAutomationTextRangeArray**) override { return E_NOTIMPL; }
    // The call is entered as a pattern operation, and the element is located only to fail early
    // when it is gone or has lost its text; the returned range looks the element up again on each
    // of its own reads.
    HRESULT STDMETHODCALLTYPE get_DocumentRange(IUIAutomationTextRange** range) override {
        if (!range) return E_POINTER;
        *range = nullptr;
        HRESULT hr =
            LiveTree::Instance().Enter(*session_, key_.hwnd, Call::GetDocumentRange, fakeshell::kOpPattern, key_.uid);
        if (FAILED(hr)) return hr;
        Located located;
        hr = LocateText(key_, located);
        if (FAILED(hr)) return hr;
        *range = new TextRange(session_, key_);
        return S_OK;
    }
    // Text selection is always reported as unsupported.
    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* selection) override {
        if (!selection) return E_POINTER;
        *selection = SupportedTextSelection_None;
        return S_OK;
    }

private:
    std::shared_ptr<Session> session_;
    ElementKey key_;
};

}  // namespace

// The result is cast through IUIAutomationTextPattern so that it is the same IUnknown pointer that
// the object's QueryInterface returns for IID_IUnknown.
HRESULT CreateTextPattern(const std::shared_ptr<Session>& session, const ElementKey& key, IUnknown** out) {
    if (!out) return E_POINTER;
    *out = static_cast<IUIAutomationTextPattern*>(new TextPattern(session, key));
    return S_OK;
}

}  // namespace uiadouble
