// The whole virtual screen as a 24-bit BMP file (what the desktop shows,
// layered windows included).
#include <vector>

#include "base/unique_handle.h"
#include "tools/ci/probe.h"

namespace probe {

int SaveScreenshot(const std::wstring& file) {
    // The virtual screen's origin can be negative when monitors lie left of or above the primary
    // one.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0) {
        Say(L"FAIL: no screen");
        return 1;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up, as a BMP file stores its rows
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Each BMP row is padded to a multiple of 4 bytes: a width of 1366 gives 4098 bytes, rounded
    // up to 4100.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(height);

    // The screen DC is released on every path before the copy's result is checked.
    HDC screen = GetDC(nullptr);
    UniqueMemoryDc memory(CreateCompatibleDC(screen));
    void* bits = nullptr;
    UniqueGdiObject bitmap(
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    bool copied = false;
    if (memory && bitmap && bits) {
        const HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
        // CAPTUREBLT includes layered windows in the copy.
        copied = BitBlt(memory.get(), 0, 0, width, height, screen, left, top, SRCCOPY | CAPTUREBLT) != FALSE;
        // Pending drawing is finished before the bits are read directly, and the old bitmap is
        // selected back before the memory DC is freed.
        GdiFlush();
        SelectObject(memory.get(), old);
    }
    ReleaseDC(nullptr, screen);
    if (!copied) {
        Say(L"FAIL: cannot copy the screen: error %lu", GetLastError());
        return 1;
    }

    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;  // "BM"
    // 14 + 40 = 54 bytes of headers come before the pixels.
    fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
    fileHeader.bfSize = fileHeader.bfOffBits + imageSize;
    UniqueKernelHandle out(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (out.get() == INVALID_HANDLE_VALUE) out.release();
    DWORD written = 0;
    // written is compared only for the pixel data, the last of the three writes.
    const bool ok = out && WriteFile(out.get(), &fileHeader, sizeof fileHeader, &written, nullptr) &&
                    WriteFile(out.get(), &header, sizeof header, &written, nullptr) &&
                    WriteFile(out.get(), bits, imageSize, &written, nullptr) && written == imageSize;
    if (!ok) {
        Say(L"FAIL: cannot write %ls: error %lu", file.c_str(), GetLastError());
        return 1;
    }
    Say(L"ok: screenshot %dx%d at %d,%d saved to %ls", width, height, left, top, file.c_str());
    return 0;
}

}  // namespace probe
