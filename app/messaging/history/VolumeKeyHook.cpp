/*
 * Keeps one process-wide hook state that follows the scroll target: setting a target loads the
 * library, resolves the three hook calls and installs the hook, and clearing it undoes this. The
 * hook procedure reads the target anew on every key event, so retargeting only stores another
 * window handle.
 */
#include "VolumeKeyHook.h"

namespace {

using SetHookProc = HHOOK (*)(int, HOOKPROC, HINSTANCE, DWORD);
using NextHookProc = LRESULT (*)(HHOOK, int, WPARAM, LPARAM);
using UnhookProc = BOOL (*)(HHOOK);

constexpr DWORD VkPassNext = 0x5C;
constexpr DWORD VkVolumeUp = 0x75;
constexpr DWORD VkVolumeDown = 0x76;

struct HookState {
    HMODULE library = nullptr;
    HHOOK hook = nullptr;
    SetHookProc setHook = nullptr;
    NextHookProc nextHook = nullptr;
    UnhookProc unhook = nullptr;
    HWND target = nullptr;
    bool passNext = false;
};

HookState g_state;

}  // namespace

HWND SetVolumeScrollTarget(HWND target)
{
    HWND previous = g_state.target;
    g_state.target = target;
    if (target && !g_state.library)
        InstallKeyboardHook(GetModuleHandleW(nullptr), KeyboardHookProc);
    else if (!target && g_state.library)
        RemoveKeyboardHook();
    return previous;
}

HWND GetVolumeScrollTarget() { return g_state.target; }

bool IsVolumeKeyHookInstalled() { return g_state.hook != nullptr; }

bool InstallKeyboardHook(HINSTANCE module, HOOKPROC proc)
{
    g_state.library = LoadLibraryW(u"coredll.dll");
    if (!g_state.library)
        return false;
    g_state.setHook = reinterpret_cast<SetHookProc>(GetProcAddressW(g_state.library, u"SetWindowsHookExW"));
    g_state.nextHook = reinterpret_cast<NextHookProc>(GetProcAddressW(g_state.library, u"CallNextHookEx"));
    g_state.unhook = reinterpret_cast<UnhookProc>(GetProcAddressW(g_state.library, u"UnhookWindowsHookEx"));
    // All three calls are needed before hooking: one to install, one to pass keys on and one to
    // remove the hook again.
    if (!g_state.setHook || !g_state.nextHook || !g_state.unhook)
        return false;
    g_state.hook = g_state.setHook(WH_KEYBOARD_LL, proc, module, 0);
    return g_state.hook != nullptr;
}

void RemoveKeyboardHook()
{
    // Unhooking must come before FreeLibrary, because the call is reached through a pointer into
    // that library; the pointers are cleared afterwards since they no longer lead anywhere valid.
    if (g_state.hook) {
        if (g_state.unhook)
            g_state.unhook(g_state.hook);
        g_state.hook = nullptr;
    }
    if (g_state.library) {
        FreeLibrary(g_state.library);
        g_state.library = nullptr;
    }
    g_state.setHook = nullptr;
    g_state.nextHook = nullptr;
    g_state.unhook = nullptr;
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM message, LPARAM info)
{
    auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(info);
    HWND target = g_state.target;
    // A negative code must be passed on unhandled. With the target hidden or destroyed the keys
    // also go on to the next hook.
    if (code >= 0 && key && message == WM_KEYDOWN && target && IsWindow(target) && IsWindowVisible(target)) {
        switch (key->vkCode) {
        case VkPassNext:
            g_state.passNext = true;
            break;
        case VkVolumeUp:
            // Only a volume-up uses up the pass: after 0x5C, 0x76, 0x75 the volume-down still
            // scrolls and the volume-up goes through.
            if (g_state.passNext) {
                g_state.passNext = false;
                break;
            }
            SendMessageW(target, WM_VSCROLL, SB_LINEUP, 0);
            // A nonzero result swallows the key, so the volume itself does not change.
            return 1;
        case VkVolumeDown:
            SendMessageW(target, WM_VSCROLL, SB_LINEDOWN, 0);
            return 1;
        default:
            break;
        }
    }
    return g_state.nextHook ? g_state.nextHook(g_state.hook, code, message, info) : 0;
}
