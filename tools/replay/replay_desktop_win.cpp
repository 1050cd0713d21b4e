/*
 * Reads the desktop file into a DesktopFile one line at a time: each line is tokenized, blank
 * lines are skipped, and the first word picks the field the line fills. The first line that fails
 * to tokenize or has no known shape ends the parse with false and an error naming its 1-based line
 * number, and `desktop` keeps whatever the earlier lines added. Values, layouts, taskbars and seen
 * overlays are appended in file order, while dpi, the foreground rectangle and the overlay list
 * keep the last line that sets them.
 */
#include "tools/replay/replay_desktop_win.h"

#include "support/process.h"
#include "tools/replay/replay_text_win.h"
#include "tools/shell_model/scenario_parser.h"

using namespace testsupport;

namespace replay {

bool ParseDesktop(const std::wstring& text, DesktopFile& desktop, std::wstring& error) {
    int number = 0;
    for (const std::wstring& line : Lines(text)) {
        // Counted before the blank-line skip, so error numbers match the file's own lines even
        // after empty ones.
        ++number;
        std::vector<fakeshell::Token> t;
        std::wstring tokenError;
        if (!fakeshell::Tokenize(line, t, tokenError)) {
            error = L"line " + std::to_wstring(number) + L": " + tokenError;
            return false;
        }
        if (t.empty()) continue;
        int64_t v[4] = {};
        // Fills v[0..3] from the four tokens starting at `first`. It gives false when fewer than
        // four tokens remain or one is not an integer, and the branch that called it is then not
        // taken.
        const auto numbers = [&](size_t first) {
            for (size_t i = 0; i < 4; ++i)
                if (first + i >= t.size() || !fakeshell::ParseInt(t[first + i].key, v[i])) return false;
            return true;
        };
        const std::wstring& verb = t[0].key;
        int64_t n = 0;
        if (verb == L"dpi" && t.size() == 2 && fakeshell::ParseInt(t[1].key, n)) {
            desktop.dpi = static_cast<UINT>(n);
        } else if (verb == L"value" && t.size() == 3 && fakeshell::ParseInt(t[2].key, n)) {
            desktop.values.emplace_back(t[1].key, static_cast<DWORD>(n));
        } else if (verb == L"locale") {
        } else if (verb == L"layout" && t.size() >= 2) {
            desktop.layouts.emplace_back(std::wcstoull(t[1].key.c_str(), nullptr, 16),
                                         t.size() > 2 && t[2].key == L"active");
        } else if (verb == L"foreground" && numbers(1)) {
            desktop.hasForeground = true;
            desktop.foreground = {static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
                                  static_cast<LONG>(v[3])};
            for (size_t i = 5; i < t.size(); ++i) {
                if (t[i].key == L"maximized") desktop.maximized = true;
                if (t[i].key == L"class") desktop.foregroundClass = t[i].value;
            }
        } else if (verb == L"taskbar" && t.size() >= 8 && numbers(4)) {
            ReplayTaskbar taskbar{t[1].key, t[2].key, t[3].key,
                                  {static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
                                   static_cast<LONG>(v[3])}};
            for (size_t i = 8; i < t.size(); ++i) {
                if (t[i].key == L"cut") {
                    taskbar.cut = true;
                } else if (t[i].key == L"unread") {
                    taskbar.unread = true;
                } else if (t[i].key == L"dpi" && fakeshell::ParseInt(t[i].value, n) && n > 0 && n < 10000) {
                    taskbar.reportDpi = static_cast<uint32_t>(n);
                } else {
                    error = L"line " + std::to_wstring(number) + L": not a taskbar word";
                    return false;
                }
            }
            desktop.taskbars.push_back(taskbar);
        } else if (verb == L"seen" && t.size() >= 7 && numbers(2) && (t[6].key == L"1" || t[6].key == L"0")) {
            SeenOverlay seen;
            seen.taskbarHandle = t[1].key;
            seen.rect = {static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
                         static_cast<LONG>(v[3])};
            seen.visible = t[6].key == L"1";
            for (size_t i = 7; i < t.size(); ++i) {
                if (t[i].key == L"cloaked") {
                    seen.cloaked = true;
                } else if (t[i].key == L"zorder" && !t[i].value.empty()) {
                    seen.zorder = t[i].value;
                } else if (t[i].key == L"others" && fakeshell::ParseInt(t[i].value, n) && n > 0 && n < 100000) {
                    seen.others = static_cast<int>(n);
                } else {
                    error = L"line " + std::to_wstring(number) + L": not an overlay word";
                    return false;
                }
            }
            desktop.seen.push_back(seen);
        } else if (verb == L"overlay-list" && t.size() >= 2) {
            const std::wstring& state = t[1].key;
            // Any state word other than whole, not-running or capped gives Cut.
            desktop.overlayList = state == L"whole"         ? OverlayList::Whole
                                  : state == L"not-running" ? OverlayList::NotRunning
                                  : state == L"capped"      ? OverlayList::Capped
                                                            : OverlayList::Cut;
        } else {
            error = L"line " + std::to_wstring(number) + L": not a desktop line";
            return false;
        }
    }
    return true;
}

}  // namespace replay
