#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reader/taskbar_snapshot.h"
#include "reader/uia_client_win.h"

// One scan pass over the primary taskbar's input indicator and every secondary
// taskbar, with the memory a pass keeps for the next one. Lives on the reader's
// worker thread, inside its multithreaded COM apartment.
class TaskbarScanner {
public:
    using TickSource = ULONGLONG(WINAPI*)();

    explicit TaskbarScanner(TickSource tickSource = &GetTickCount64) : tick(tickSource) {}
    TaskbarScanner(const TaskbarScanner&) = delete;
    TaskbarScanner& operator=(const TaskbarScanner&) = delete;

    bool openAutomation() { return client.openAutomation(); }

    // False when stopEvent was found signalled before a secondary taskbar: the
    // pass is abandoned, next is to be discarded and the memory is unchanged.
    bool runPass(HANDLE stopEvent, TaskbarSnapshot& next);

    // True with buttonRect, dpi, lines and style set; false leaves indicator as given.
    bool scanPrimaryIndicator(PrimaryIndicator& indicator);
    SecondaryTaskbarInfo scanSecondaryTaskbar(HWND taskbar, const SecondaryTaskbarInfo* previous);

private:
    UiaClient client;
    PrimaryIndicator lastGoodIndicator;
    std::vector<SecondaryTaskbarInfo> previousTaskbars;
    IndicatorStyle cachedStyle;
    std::wstring cachedStyleText;
    uint64_t cachedStyleTick = 0;
    TickSource tick;
};

// Reads the font name, size and colour of a text element live; what cannot be
// read stays reset (textColor keeps its value, hasTextColor tells).
void readIndicatorStyle(IUIAutomationElement* textElement, IndicatorStyle& style);
