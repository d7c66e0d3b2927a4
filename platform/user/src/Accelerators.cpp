// Accelerator tables: key combinations that become WM_COMMAND.
#include <mutex>
#include <set>
#include <vector>

#include "winuser.h"

namespace {

struct AccelTable {
    std::vector<ACCEL> entries;
};

// Guards the registry of live tables. A handle is looked up there before it is dereferenced.
std::mutex g_lock;
std::set<AccelTable*>& Tables() {
    static auto* tables = new std::set<AccelTable*>();
    return *tables;
}

bool Down(int vk) { return GetKeyState(vk) < 0; }

// Modifiers must match exactly for virtual-key entries: one with only FCONTROL set does not fire
// while Shift is also down. Character entries compare just the character and ignore the modifiers.
bool Matches(const ACCEL& a, const MSG& msg) {
    if (a.fVirt & FVIRTKEY) {
        if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || msg.wParam != a.key) {
            return false;
        }
        return Down(VK_SHIFT) == ((a.fVirt & FSHIFT) != 0) && Down(VK_CONTROL) == ((a.fVirt & FCONTROL) != 0) &&
               Down(VK_MENU) == ((a.fVirt & FALT) != 0);
    }
    return (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) && msg.wParam == a.key;
}

}  // namespace

HACCEL CreateAcceleratorTableW(LPACCEL accels, int count) {
    if (!accels || count <= 0) {
        return nullptr;
    }
    auto* table = new AccelTable{std::vector<ACCEL>(accels, accels + count)};
    std::lock_guard lock(g_lock);
    Tables().insert(table);
    return reinterpret_cast<HACCEL>(table);
}

BOOL DestroyAcceleratorTable(HACCEL accel) {
    auto* table = reinterpret_cast<AccelTable*>(accel);
    std::lock_guard lock(g_lock);
    // Erasing compares pointer values without reading the table, so a null, unknown or already
    // destroyed handle returns FALSE instead of being deleted twice.
    if (!Tables().erase(table)) {
        return FALSE;
    }
    delete table;
    return TRUE;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL accel, LPMSG msg) {
    if (!hwnd || !msg) {
        return 0;
    }
    WORD cmd = 0;
    bool found = false;
    {
        std::lock_guard lock(g_lock);
        auto* table = reinterpret_cast<AccelTable*>(accel);
        if (!Tables().count(table)) {
            return 0;
        }
        for (const ACCEL& a : table->entries) {
            if (Matches(a, *msg)) {
                cmd = a.cmd;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        return 0;
    }
    // Sent after the lock is released, using the copied command: the handler may itself create or
    // destroy tables, and g_lock is not recursive. The high word 1 marks the command as coming
    // from an accelerator.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return 1;
}

BOOL MessageBeep(UINT) {
    return TRUE;
}
