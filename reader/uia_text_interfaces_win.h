/*
 * Supplies the text pattern and text range interfaces and their enums only when no earlier header
 * has defined them, and declares three text attribute ids in every build. Calls go through the
 * vtables and enum values, so these declarations must match the platform's slot for slot and
 * number for number. Both guard macros are defined up front, so a header included later that
 * checks them skips its own definitions instead of clashing.
 */
#pragma once
// Declarations of the UI Automation client's text pattern interfaces for
// toolchains whose uiautomationclient.h only forward-declares them (the Wine 8
// headers used with mingw-w64). Method order, signatures and interface ids
// follow the documented Windows interfaces. A toolchain header that declares
// them wins.
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>

#ifndef __IUIAutomationTextPattern_INTERFACE_DEFINED__
#define __IUIAutomationTextPattern_INTERFACE_DEFINED__
#define __IUIAutomationTextRange_INTERFACE_DEFINED__

// Passed by value across COM to the provider, so each value must equal the platform's; a
// renumbered entry would be read as a different endpoint without any error.
enum TextPatternRangeEndpoint { TextPatternRangeEndpoint_Start = 0, TextPatternRangeEndpoint_End = 1 };

// Passed into Move, MoveEndpointByUnit and ExpandToEnclosingUnit; the numbers are what the
// provider acts on, so they must stay as they are.
enum TextUnit {
    TextUnit_Character = 0,
    TextUnit_Format = 1,
    TextUnit_Word = 2,
    TextUnit_Line = 3,
    TextUnit_Paragraph = 4,
    TextUnit_Page = 5,
    TextUnit_Document = 6
};

// Only returned through get_SupportedTextSelection; declared so that method's signature compiles.
enum SupportedTextSelection {
    SupportedTextSelection_None = 0,
    SupportedTextSelection_Single = 1,
    SupportedTextSelection_Multiple = 2
};

// Each pure virtual is one vtable slot after IUnknown's three, called by position; inserting,
// removing or reordering one would call the wrong method on the provider. MIDL_INTERFACE attaches
// the interface id that __uuidof returns.
MIDL_INTERFACE("a543cc6a-f4ae-494b-8239-c814481187a8")
IUIAutomationTextRange : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clone(IUIAutomationTextRange** clonedRange) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(IUIAutomationTextRange* range, BOOL* areSame) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(enum TextPatternRangeEndpoint srcEndPoint,
                                                       IUIAutomationTextRange* range,
                                                       enum TextPatternRangeEndpoint targetEndPoint,
                                                       int* compValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(enum TextUnit textUnit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attr, VARIANT val, BOOL backward,
                                                    IUIAutomationTextRange** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                               IUIAutomationTextRange** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attr, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** boundingRects) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IUIAutomationElement** enclosingElement) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(enum TextUnit unit, int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(enum TextPatternRangeEndpoint endpoint,
                                                         enum TextUnit unit, int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(enum TextPatternRangeEndpoint srcEndPoint,
                                                          IUIAutomationTextRange* range,
                                                          enum TextPatternRangeEndpoint targetEndPoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren(IUIAutomationElementArray** children) = 0;
};
#ifdef __CRT_UUID_DECL
// With mingw-w64, __uuidof takes the id from this declaration, so it must carry the same id as the
// MIDL_INTERFACE line above.
__CRT_UUID_DECL(IUIAutomationTextRange, 0xa543cc6a, 0xf4ae, 0x494b, 0x82, 0x39, 0xc8, 0x14, 0x48, 0x11, 0x87, 0xa8)
#endif

MIDL_INTERFACE("32eba289-3583-42c9-9c59-3b6d9a1e9b6a")
IUIAutomationTextPattern : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(POINT pt, IUIAutomationTextRange** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IUIAutomationElement* child, IUIAutomationTextRange** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelection(IUIAutomationTextRangeArray** ranges) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(IUIAutomationTextRangeArray** ranges) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(IUIAutomationTextRange** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(enum SupportedTextSelection* supportedTextSelection) = 0;
};
#ifdef __CRT_UUID_DECL
// Same for the pattern; querying it through ComPtr::As or IID_PPV_ARGS needs this id.
__CRT_UUID_DECL(IUIAutomationTextPattern, 0x32eba289, 0x3583, 0x42c9, 0x9c, 0x59, 0x3b, 0x6d, 0x9a, 0x1e, 0x9b, 0x6a)
#endif

#endif  // __IUIAutomationTextPattern_INTERFACE_DEFINED__

// Text attribute identifiers read from the indicator.
constexpr TEXTATTRIBUTEID kFontNameAttribute = 40005;
// Kept outside the guard, so these ids exist whichever header supplied the interfaces; they are
// passed to GetAttributeValue.
constexpr TEXTATTRIBUTEID kFontSizeAttribute = 40006;
constexpr TEXTATTRIBUTEID kForegroundColorAttribute = 40008;
