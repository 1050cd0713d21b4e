// A local HTTP server for the package-manager checks: answers GET and HEAD
// for the plain file names of one folder on 127.0.0.1, at a port the system
// picks (written to PORTFILE once it listens), until it is stopped or its
// lifetime ends.
#include <winsock2.h>

#include <string>

#include "base/unique_handle.h"
#include "tools/ci/probe.h"

namespace probe {
namespace {

// Lets UniqueHandle own a Winsock socket: INVALID_SOCKET counts as empty, and closesocket releases
// it.
struct SocketTraits {
    using Type = SOCKET;
    static Type Invalid() { return INVALID_SOCKET; }
    static void Close(Type s) { closesocket(s); }
};
using UniqueSocket = UniqueHandle<SocketTraits>;

// Sends the whole buffer, looping because send may take fewer bytes than asked; each call is
// capped at 64 KiB so the length fits send's int. It returns false on the first error or zero-byte
// send, and part of the data may already have gone out by then.
bool SendAll(SOCKET s, const char* data, size_t size) {
    while (size > 0) {
        const int sent = send(s, data, static_cast<int>(size > 65536 ? 65536 : size), 0);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Request text is ASCII where it matters; other bytes become '?'.
std::wstring Wide(const std::string& text) {
    std::wstring wide;
    for (char c : text) wide += (c > 0 && c < 0x7F) ? static_cast<wchar_t>(c) : L'?';
    return wide;
}

// "GET /name HTTP/1.1" → name, when it is a plain file name.
std::string RequestedName(const std::string& request, bool& head) {
    head = request.rfind("HEAD /", 0) == 0;
    if (!head && request.rfind("GET /", 0) != 0) return "";
    // Both accepted prefixes put the first '/' right before the name. The name runs to the first
    // space, '?' or line end, so "GET /pkg.zip?x=1 HTTP/1.1" gives "pkg.zip".
    const size_t start = request.find('/') + 1;
    const size_t end = request.find_first_of(" ?\r\n", start);
    const std::string name = request.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Rejected names come back empty and get a 404. These are "/" alone, any path separator or
    // drive colon, any percent escape and any "..", so only files directly in the served folder
    // can be named.
    if (name.empty() || name.find_first_of("/\\:%") != std::string::npos || name.find("..") != std::string::npos) {
        return "";
    }
    return name;
}

void Answer(SOCKET client, const std::wstring& dir) {
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the headers, and a body is never read. Reading stops
    // once about 64 KiB has arrived, and a client that closes or fails first gets no answer.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const int got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        request.append(buffer, static_cast<size_t>(got));
    }
    bool head = false;
    const std::string name = RequestedName(request, head);
    const std::wstring path = dir + L"\\" + Wide(name);
    UniqueKernelHandle file(name.empty() ? INVALID_HANDLE_VALUE
                                         : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                       OPEN_EXISTING, 0, nullptr));
    // CreateFileW reports failure as INVALID_HANDLE_VALUE rather than null, so that value is
    // released from the wrapper instead of being kept.
    if (file.get() == INVALID_HANDLE_VALUE) file.release();
    LARGE_INTEGER size{};
    // A rejected name, a missing or unopenable file and a failed size query all get the same empty
    // 404.
    if (!file || !GetFileSizeEx(file.get(), &size)) {
        static const char kNotFound[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(client, kNotFound, sizeof kNotFound - 1);
        Say(L"404 %ls", Wide(request.substr(0, request.find('\r'))).c_str());
        return;
    }
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               std::to_string(size.QuadPart) + "\r\nConnection: close\r\n\r\n";
    // HEAD gets the same headers as GET, with the real Content-Length, but no body.
    if (!SendAll(client, header.data(), header.size()) || head) return;
    DWORD got = 0;
    // The file is streamed in 4 KiB pieces through the request buffer. A failed send drops the
    // connection without logging a 200.
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        if (!SendAll(client, buffer, got)) return;
    }
    Say(L"200 %ls (%lld bytes)", Wide(name).c_str(), size.QuadPart);
}

bool WritePort(const std::wstring& portFile, unsigned port) {
    const std::string text = std::to_string(port) + "\n";
    const std::wstring partial = portFile + L".partial";
    UniqueKernelHandle out(CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (out.get() == INVALID_HANDLE_VALUE) {
        out.release();
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(out.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE;
    out.reset();
    // Renamed into place, so a reader never sees half of it.
    return ok && MoveFileExW(partial.c_str(), portFile.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int ServeFiles(const std::wstring& dir, const std::wstring& portFile, DWORD seconds) {
    WSADATA wsa{};
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        Say(L"FAIL: no sockets");
        return 1;
    }
    UniqueSocket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port. getsockname below reads back the chosen one, and
    // that is the port written to PORTFILE.
    address.sin_port = 0;
    int length = sizeof address;
    // A failure at any of these steps, writing PORTFILE included, ends the server before it serves
    // anything. The port is written only after the socket already listens.
    if (!listener || bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.get(), 8) != 0 ||
        getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        !WritePort(portFile, ntohs(address.sin_port))) {
        Say(L"FAIL: cannot listen on 127.0.0.1: error %d", WSAGetLastError());
        return 1;
    }
    Say(L"serving %ls on http://127.0.0.1:%u/ for %lu s", dir.c_str(), ntohs(address.sin_port), seconds);
    // 64-bit arithmetic keeps long lifetimes from wrapping; the default of 900 s puts the deadline
    // 900000 ms ahead.
    const ULONGLONG deadline = GetTickCount64() + seconds * 1000ULL;
    while (GetTickCount64() < deadline) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener.get(), &readable);
        timeval wait{1, 0};
        // Waiting at most one second per select means the deadline is checked at least once a
        // second while idle. On Windows, select ignores its first argument.
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        // Clients are served one at a time on this thread, so a slow client delays the next.
        UniqueSocket client(accept(listener.get(), nullptr, nullptr));
        if (client) Answer(client.get(), dir);
    }
    Say(L"lifetime over; stopped serving");
    return 0;
}

}  // namespace probe
