#pragma once
#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "tools/shell_model/model.h"
#include "tools/shell_model/scenario_parser.h"
#include "tools/shell_model/shared_state.h"

namespace fakeshell {

// The fake shell: owns the desktop model, one window per taskbar and the
// control window that receives commands, and publishes the model to the
// shared state after every change.
class ShellApp {
public:
    ShellApp() = default;
    ~ShellApp();
    ShellApp(const ShellApp&) = delete;
    ShellApp& operator=(const ShellApp&) = delete;

    // Creates the windows of the scenario's taskbars and the control window
    // and publishes the model. False with `error` set on failure.
    bool Start(std::vector<Taskbar> taskbars, std::wstring& error);
    // The message loop; ends on `quit` or when `parent` (if any) ends.
    int Run(HANDLE parent);

    // Applies one command; false with `error` set when it is rejected.
    bool Execute(const std::wstring& command, std::wstring& error);

    // For the taskbar windows' painting.
    const Taskbar* FindTaskbarByWindow(HWND hwnd) const;
    ID2D1Factory* d2d() const { return d2d_.Get(); }
    IDWriteFactory* dwrite() const { return dwrite_.Get(); }

    shared::Mapping& mapping() { return mapping_; }

private:
    bool CreateTaskbarWindow(Taskbar& taskbar, std::wstring& error);
    void DestroyTaskbarWindow(Taskbar& taskbar);
    bool Publish(std::wstring& error);
    void AssignUids(Element& element);
    Taskbar* FindTaskbar(const std::wstring& name);
    Element* FindElement(const std::wstring& ref, Taskbar** owner, Element** parent);
    bool NameInUse(const std::wstring& name) const;
    // Every taskbar name and element ref of `taskbars` is new: used neither on
    // the desktop nor twice among them.
    bool CheckNewNames(const std::vector<Taskbar>& taskbars, std::wstring& error) const;

    bool AddTaskbars(const std::wstring& text, std::wstring& error);
    bool Move(const std::vector<Token>& tokens, std::wstring& error);
    bool Set(const std::vector<Token>& tokens, std::wstring& error);
    bool Add(const std::vector<Token>& tokens, std::wstring& error);
    bool Remove(const std::vector<Token>& tokens, std::wstring& error);
    // Destroys every taskbar window (down), creates the missing ones (up).
    bool Restart(bool down, bool up, std::wstring& error);
    bool SetSlowOrFailing(const std::vector<Token>& tokens, bool slow, std::wstring& error);

    shared::Mapping mapping_;
    Desktop desktop_;
    uint32_t nextUid_ = 1;
    HWND control_ = nullptr;
    Microsoft::WRL::ComPtr<ID2D1Factory> d2d_;
    Microsoft::WRL::ComPtr<IDWriteFactory> dwrite_;
};

// Appends the refs of `element` and its descendants, in tree order.
void CollectRefs(const Element& element, std::vector<std::wstring>& refs);

}  // namespace fakeshell
