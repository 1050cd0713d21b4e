// The words of a scenario line and the values they carry: quoted strings,
// integers, rectangles, flags, operation lists and HRESULTs.
#include <cerrno>
#include <climits>
#include <cwchar>

#include "tools/shell_model/scenario_grammar.h"

namespace fakeshell {
namespace {

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Reads a quoted string starting at line[pos] == '"'; pos ends after the
// closing quotation mark.
bool ReadQuoted(const std::wstring& line, size_t& pos, std::wstring& out, std::wstring& error) {
    ++pos;
    // Cleared because the caller may pass a string that already holds text.
    out.clear();
    while (pos < line.size()) {
        const wchar_t c = line[pos++];
        if (c == L'"') return true;
        if (c != L'\\') {
            out += c;
            continue;
        }
        // A backslash as the last character of the line drops out of the loop and reports an
        // unterminated string.
        if (pos >= line.size()) break;
        const wchar_t e = line[pos++];
        if (e == L'"' || e == L'\\') {
            out += e;
        } else if (e == L'u') {
            unsigned value = 0;
            for (int i = 0; i < 4; ++i) {
                const int d = pos < line.size() ? HexDigit(line[pos]) : -1;
                if (d < 0) {
                    error = L"\\u needs four hex digits";
                    return false;
                }
                value = value * 16 + static_cast<unsigned>(d);
                ++pos;
            }
            out += static_cast<wchar_t>(value);
        } else {
            error = std::wstring(L"unknown escape \\") + e;
            return false;
        }
    }
    error = L"unterminated string";
    return false;
}

}  // namespace

std::wstring LineError(int line, const std::wstring& message) {
    return L"line " + std::to_wstring(line) + L": " + message;
}

bool ParseBool(const Token& token, bool& value, std::wstring& error) {
    // Only a bare key means true; `key=` with an empty value falls through to the error.
    if (!token.hasValue || token.value == L"1") {
        value = true;
        return true;
    }
    if (token.value == L"0") {
        value = false;
        return true;
    }
    error = token.key + L" takes 0 or 1";
    return false;
}

bool SetText(OptionalText& target, const Token& token, std::wstring& error) {
    if (!token.hasValue) {
        error = token.key + L" needs a value";
        return false;
    }
    // Only an unquoted null is null; "null" in quotes is the four-letter text.
    target.isNull = !token.quoted && token.value == L"null";
    target.text = target.isNull ? std::wstring() : token.value;
    return true;
}

bool Tokenize(const std::wstring& line, std::vector<Token>& tokens, std::wstring& error) {
    // Cleared so that one vector can be reused line after line.
    tokens.clear();
    size_t pos = 0;
    for (;;) {
        while (pos < line.size() && (line[pos] == L' ' || line[pos] == L'\r' || line[pos] == L'\n')) ++pos;
        if (pos >= line.size()) return true;
        if (line[pos] == L'\t') {
            error = L"tabs are not allowed";
            return false;
        }
        Token token;
        // A leading quoted word has an empty key and carries only its value.
        if (line[pos] == L'"') {
            if (!ReadQuoted(line, pos, token.value, error)) return false;
            token.hasValue = token.quoted = true;
        } else {
            while (pos < line.size() && line[pos] != L' ' && line[pos] != L'=' && line[pos] != L'\t' &&
                   line[pos] != L'\r' && line[pos] != L'\n')
                token.key += line[pos++];
            if (pos < line.size() && line[pos] == L'=') {
                ++pos;
                // `key=` followed by a space still counts as having a value, an empty one, which
                // ParseBool and SetText treat differently from a bare key.
                token.hasValue = true;
                if (pos < line.size() && line[pos] == L'"') {
                    if (!ReadQuoted(line, pos, token.value, error)) return false;
                    token.quoted = true;
                } else {
                    while (pos < line.size() && line[pos] != L' ' && line[pos] != L'\t' &&
                           line[pos] != L'\r' && line[pos] != L'\n')
                        token.value += line[pos++];
                }
            }
        }
        // Catches text glued to a closing quote, as in name="a"b, and a tab after a word.
        if (pos < line.size() && line[pos] != L' ' && line[pos] != L'\r' && line[pos] != L'\n') {
            error = L"a space must follow " + (token.key.empty() ? L"a string" : token.key);
            return false;
        }
        tokens.push_back(std::move(token));
    }
}

bool ParseInt(const std::wstring& text, int64_t& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    // errno is reset so that a stale ERANGE is not mistaken for this call's overflow. Base 0 reads
    // 0x as hex and a leading 0 as octal, so "010" gives 8.
    errno = 0;
    const long long v = std::wcstoll(text.c_str(), &end, 0);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    value = v;
    return true;
}

bool ParseRect(const std::wstring& text, RECT& rect) {
    int64_t v[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(L',', start);
        // The first three parts must each end at a comma and the fourth must not, so "1,2,3" and
        // "1,2,3,4,5" both fail.
        if ((i < 3) != (comma != std::wstring::npos)) return false;
        const std::wstring part = text.substr(start, i < 3 ? comma - start : std::wstring::npos);
        if (!ParseInt(part, v[i]) || v[i] < INT32_MIN || v[i] > INT32_MAX) return false;
        start = comma + 1;
    }
    rect = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
                static_cast<LONG>(v[3])};
    return true;
}

bool ParseOperations(const std::wstring& text, uint32_t& operations) {
    struct Name {
        const wchar_t* text;
        uint32_t bits;
    };
    static const Name names[] = {{L"connect", kOpConnect}, {L"search", kOpSearch},
                                 {L"property", kOpProperty}, {L"pattern", kOpPattern},
                                 {L"text", kOpText},       {L"walk", kOpWalk},
                                 {L"all", kOpAll},         {L"none", 0}};
    // The bits of all names are ORed together, so "search,all" gives kOpAll and "none" adds
    // nothing. An empty list or a trailing comma yields an empty part, which matches no name and
    // fails.
    operations = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(L',', start);
        const std::wstring part = text.substr(start, comma == std::wstring::npos ? comma : comma - start);
        bool known = false;
        for (const Name& name : names) {
            if (part == name.text) {
                operations |= name.bits;
                known = true;
            }
        }
        if (!known) return false;
        if (comma == std::wstring::npos) return true;
        start = comma + 1;
    }
}

bool ParseHresult(const std::wstring& text, int32_t& hr) {
    if (text == L"none") {
        hr = 0;
        return true;
    }
    int64_t value = 0;
    // Both signed and unsigned spellings are accepted: 0x80004005 is above INT32_MAX and wraps
    // through uint32_t to the same value as -2147467259.
    if (!ParseInt(text, value) || value < INT32_MIN || value > static_cast<int64_t>(UINT32_MAX)) return false;
    hr = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

}  // namespace fakeshell
