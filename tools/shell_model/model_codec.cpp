/*
 * Turns a Desktop into one flat byte buffer and reads it back. Writer appends every field in host
 * byte order with no padding. Reader takes the fields in the same order, and any read past the end
 * fails. Each taskbar is written field by field and then its root element, which writes its own
 * child count and recurses into its children. The write and read orders must stay exactly matched.
 * DeserializeDesktop also demands that the whole buffer is used, and it touches its output only on
 * success.
 */
#include "tools/shell_model/model_codec.h"

#include <cstring>

namespace fakeshell {
namespace {

// Nesting deeper than this is refused when reading, so a damaged buffer
// cannot recurse without end.
constexpr int kMaxDepth = 256;

class Writer {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U32(uint32_t v) { Raw(&v, sizeof(v)); }
    void I32(int32_t v) { Raw(&v, sizeof(v)); }
    void U64(uint64_t v) { Raw(&v, sizeof(v)); }
    void F64(double v) { Raw(&v, sizeof(v)); }
    // Writes the length in wchar_t units, then the raw units with no terminator. On Windows, L"ab"
    // takes 4 + 2*2 = 8 bytes.
    void Text(const std::wstring& s) {
        U32(static_cast<uint32_t>(s.size()));
        Raw(s.data(), s.size() * sizeof(wchar_t));
    }
    // The text is written even when isNull is set, so the reader can always read the flag and then
    // the text.
    void Optional(const OptionalText& t) {
        U8(t.isNull ? 1 : 0);
        Text(t.text);
    }
    void Rect(const RECT& r) {
        I32(r.left);
        I32(r.top);
        I32(r.right);
        I32(r.bottom);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    void Raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    std::vector<uint8_t> bytes_;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool U8(uint8_t& v) { return Raw(&v, sizeof(v)); }
    bool U32(uint32_t& v) { return Raw(&v, sizeof(v)); }
    bool I32(int32_t& v) { return Raw(&v, sizeof(v)); }
    bool U64(uint64_t& v) { return Raw(&v, sizeof(v)); }
    bool F64(double& v) { return Raw(&v, sizeof(v)); }
    bool Bool(bool& v) {
        uint8_t b = 0;
        if (!U8(b)) return false;
        v = b != 0;
        return true;
    }
    bool Text(std::wstring& s) {
        uint32_t n = 0;
        // Divides the remaining bytes instead of multiplying n, so a damaged huge count cannot
        // overflow. With 6 bytes left, n may be at most 3.
        if (!U32(n) || n > (size_ - pos_) / sizeof(wchar_t)) return false;
        s.assign(reinterpret_cast<const wchar_t*>(data_ + pos_), n);
        pos_ += n * sizeof(wchar_t);
        return true;
    }
    bool Optional(OptionalText& t) { return Bool(t.isNull) && Text(t.text); }
    bool Rect(RECT& r) {
        int32_t v[4];
        for (int32_t& x : v)
            if (!I32(x)) return false;
        r = RECT{v[0], v[1], v[2], v[3]};
        return true;
    }
    bool Kind(AttributeKind& k) {
        uint8_t b = 0;
        // Any byte above Value's ordinal is refused, so no out-of-range enum is ever stored.
        if (!U8(b) || b > static_cast<uint8_t>(AttributeKind::Value)) return false;
        k = static_cast<AttributeKind>(b);
        return true;
    }
    bool AtEnd() const { return pos_ == size_; }

private:
    bool Raw(void* p, size_t n) {
        // Compared with the remaining size so that pos_ + n is never computed and cannot overflow.
        if (n > size_ - pos_) return false;
        std::memcpy(p, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void WriteElement(Writer& w, const Element& e) {
    w.U32(e.uid);
    w.Text(e.ref);
    w.Optional(e.className);
    w.Optional(e.automationId);
    w.Optional(e.name);
    w.Optional(e.frameworkId);
    w.I32(e.controlType);
    w.Rect(e.rect);
    // Each flag is written as one byte, 0 or 1. Bool reads any nonzero byte back as true.
    w.U8(e.offscreen);
    w.U8(e.isControl);
    w.U8(e.isContent);
    w.U8(e.hasText);
    w.U8(static_cast<uint8_t>(e.text.fontNameKind));
    w.Text(e.text.fontName);
    w.U8(static_cast<uint8_t>(e.text.sizeKind));
    w.F64(e.text.size);
    w.U8(static_cast<uint8_t>(e.text.weightKind));
    w.I32(e.text.weight);
    w.U8(static_cast<uint8_t>(e.text.colorKind));
    w.U32(e.text.color);
    w.U32(e.slowMs);
    w.U32(static_cast<uint32_t>(e.children.size()));
    for (const Element& child : e.children) WriteElement(w, child);
}

bool ReadElement(Reader& r, Element& e, int depth) {
    // The root element starts at depth 0, so at most kMaxDepth + 1 levels are accepted.
    if (depth > kMaxDepth) return false;
    uint32_t count = 0;
    if (!(r.U32(e.uid) && r.Text(e.ref) && r.Optional(e.className) && r.Optional(e.automationId) &&
          r.Optional(e.name) && r.Optional(e.frameworkId) && r.I32(e.controlType) && r.Rect(e.rect) &&
          r.Bool(e.offscreen) && r.Bool(e.isControl) && r.Bool(e.isContent) && r.Bool(e.hasText) &&
          r.Kind(e.text.fontNameKind) && r.Text(e.text.fontName) && r.Kind(e.text.sizeKind) &&
          r.F64(e.text.size) && r.Kind(e.text.weightKind) && r.I32(e.text.weight) &&
          r.Kind(e.text.colorKind) && r.U32(e.text.color) && r.U32(e.slowMs) && r.U32(count)))
        return false;
    // Cleared so that reading into an element that already has children does not keep the old
    // ones.
    e.children.clear();
    // Children are appended one at a time rather than reserved, so a damaged count larger than the
    // data fails at the first missing child instead of allocating up front.
    for (uint32_t i = 0; i < count; ++i) {
        e.children.emplace_back();
        if (!ReadElement(r, e.children.back(), depth + 1)) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> SerializeDesktop(const Desktop& desktop) {
    Writer w;
    w.U32(static_cast<uint32_t>(desktop.taskbars.size()));
    for (const Taskbar& t : desktop.taskbars) {
        w.Text(t.name);
        // The kind goes out as the enum's byte, where Primary is 0.
        w.U8(static_cast<uint8_t>(t.kind));
        w.Rect(t.rect);
        w.U8(t.visible);
        w.U8(t.light);
        w.U32(t.slowMs);
        w.U32(t.slowOperations);
        w.I32(t.failure);
        w.U32(t.failOperations);
        w.U64(t.hwnd);
        WriteElement(w, t.root);
    }
    return std::move(w.bytes());
}

bool DeserializeDesktop(const uint8_t* data, size_t size, Desktop& out) {
    Reader r(data, size);
    uint32_t count = 0;
    if (!r.U32(count)) return false;
    Desktop desktop;
    for (uint32_t i = 0; i < count; ++i) {
        Taskbar t;
        uint8_t kind = 0;
        if (!(r.Text(t.name) && r.U8(kind) && r.Rect(t.rect) && r.Bool(t.visible) && r.Bool(t.light) &&
              r.U32(t.slowMs) && r.U32(t.slowOperations) && r.I32(t.failure) &&
              r.U32(t.failOperations) && r.U64(t.hwnd) && ReadElement(r, t.root, 0)))
            return false;
        // Any byte other than 0 reads back as Secondary.
        t.kind = kind == 0 ? TaskbarKind::Primary : TaskbarKind::Secondary;
        desktop.taskbars.push_back(std::move(t));
    }
    // Trailing bytes after the last taskbar make the whole buffer invalid.
    if (!r.AtEnd()) return false;
    // Out is assigned only after everything has been read, so on failure the caller's Desktop
    // keeps its old contents.
    out = std::move(desktop);
    return true;
}

}  // namespace fakeshell
