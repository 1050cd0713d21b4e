// The fake shell's desktop model: publishing it to the shared state, element
// ids, look-ups by window, name and ref, and the uniqueness of names.
#include <cstring>

#include "tools/fake_shell/shell_app.h"
#include "tools/shell_model/model_codec.h"

namespace fakeshell {
namespace {

// Searches depth-first in tree order, checking each child before descending into it; on a match
// `parent` gets the direct parent, and the first match wins.
Element* FindIn(Element& element, const std::wstring& ref, Element** parent) {
    for (Element& child : element.children) {
        if (child.ref == ref) {
            *parent = &element;
            return &child;
        }
        if (Element* found = FindIn(child, ref, parent)) return found;
    }
    return nullptr;
}

}  // namespace

void CollectRefs(const Element& element, std::vector<std::wstring>& refs) {
    // Elements with empty refs are left out, so only named elements take part in the uniqueness
    // checks.
    if (!element.ref.empty()) refs.push_back(element.ref);
    for (const Element& child : element.children) CollectRefs(child, refs);
}

bool ShellApp::Publish(std::wstring& error) {
    shared::State* state = mapping_.get();
    // Both limits are checked before taking the lock, so a publish that fails leaves the previous
    // tree and entries intact.
    if (desktop_.taskbars.size() > shared::kMaxTaskbars) {
        error = L"more than " + std::to_wstring(shared::kMaxTaskbars) + L" taskbars";
        return false;
    }
    const std::vector<uint8_t> bytes = SerializeDesktop(desktop_);
    if (bytes.size() > shared::kTreeCapacity) {
        error = L"the element trees do not fit the shared state";
        return false;
    }
    {
        shared::LockScope lock(mapping_);
        if (!lock.held()) {
            error = L"the shared state is locked";
            return false;
        }
        std::memcpy(state->tree, bytes.data(), bytes.size());
        state->treeBytes = static_cast<uint32_t>(bytes.size());
        state->taskbarCount = static_cast<uint32_t>(desktop_.taskbars.size());
        // Every slot is reset, so entries of removed taskbars are zeroed, and each name stays
        // terminated after copying at most kNameChars - 1 characters.
        for (uint32_t i = 0; i < shared::kMaxTaskbars; ++i) {
            shared::TaskbarEntry& entry = state->taskbars[i];
            entry = shared::TaskbarEntry{};
            if (i >= desktop_.taskbars.size()) continue;
            const Taskbar& taskbar = desktop_.taskbars[i];
            wcsncpy(entry.name, taskbar.name.c_str(), shared::kNameChars - 1);
            entry.hwnd = taskbar.hwnd;
        }
        // Bumped last and inside the lock, so a reader that sees the new generation sees the whole
        // new tree.
        InterlockedIncrement(&state->treeGeneration);
    }
    // Drawn before the command is acknowledged, so a screenshot taken after
    // the acknowledgement shows the change. The first drawing takes long
    // (DirectWrite loads the system fonts), so it happens outside the lock.
    for (const Taskbar& taskbar : desktop_.taskbars) {
        InvalidateRect(reinterpret_cast<HWND>(taskbar.hwnd), nullptr, FALSE);
        UpdateWindow(reinterpret_cast<HWND>(taskbar.hwnd));
    }
    // What the starting test waits for, published once everything is drawn.
    shared::LockScope lock(mapping_);
    if (lock.held()) {
        // Written on every publish, not only the first, and always after the drawing above.
        state->controlWindow = reinterpret_cast<uint64_t>(control_);
        state->shellPid = GetCurrentProcessId();
    }
    return true;
}

void ShellApp::AssignUids(Element& element) {
    // Numbers the tree in pre-order from a counter that only grows, so uids are never reused
    // within the process; e.g. a root with two leaves gets 5, 6 and 7 when nextUid_ is 5.
    element.uid = nextUid_++;
    for (Element& child : element.children) AssignUids(child);
}

const Taskbar* ShellApp::FindTaskbarByWindow(HWND hwnd) const {
    for (const Taskbar& taskbar : desktop_.taskbars) {
        if (taskbar.hwnd == reinterpret_cast<uint64_t>(hwnd)) return &taskbar;
    }
    return nullptr;
}

Taskbar* ShellApp::FindTaskbar(const std::wstring& name) {
    for (Taskbar& taskbar : desktop_.taskbars) {
        if (taskbar.name == name) return &taskbar;
    }
    return nullptr;
}

// A taskbar name matches that taskbar's root, with `parent` left null; otherwise the taskbar's
// tree is searched. On success `owner` is the taskbar holding the result, and on failure it is
// null.
Element* ShellApp::FindElement(const std::wstring& ref, Taskbar** owner, Element** parent) {
    *parent = nullptr;
    for (Taskbar& taskbar : desktop_.taskbars) {
        *owner = &taskbar;
        if (taskbar.name == ref) return &taskbar.root;
        if (Element* found = FindIn(taskbar.root, ref, parent)) return found;
    }
    *owner = nullptr;
    return nullptr;
}

// Taskbar names and element refs share one namespace.
bool ShellApp::NameInUse(const std::wstring& name) const {
    std::vector<std::wstring> names;
    for (const Taskbar& taskbar : desktop_.taskbars) {
        names.push_back(taskbar.name);
        CollectRefs(taskbar.root, names);
    }
    for (const std::wstring& existing : names) {
        if (existing == name) return true;
    }
    return false;
}

// Each name is compared with the whole desktop and with the names before it in the batch, e.g. two
// new taskbars both called "extra" fail on the second.
bool ShellApp::CheckNewNames(const std::vector<Taskbar>& taskbars, std::wstring& error) const {
    std::vector<std::wstring> names;
    for (const Taskbar& taskbar : taskbars) {
        names.push_back(taskbar.name);
        CollectRefs(taskbar.root, names);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        bool repeated = NameInUse(names[i]);
        for (size_t j = 0; j < i; ++j) repeated = repeated || names[j] == names[i];
        if (repeated) {
            error = L"name or ref used twice: " + names[i];
            return false;
        }
    }
    return true;
}

}  // namespace fakeshell
