#include "KeyboardHooks.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "CMessageQueue.h"

namespace {

// A hook runs on the thread that installed it; the key waits for it at most
// this long, then goes on as if the hook had passed it.
constexpr UINT kHookTimeoutMs = 500;

struct Hook {
    HOOKPROC proc;
    std::shared_ptr<jux::user::CMessageQueue> owner;
};

std::mutex g_lock;
std::vector<Hook*>& Chain() {  // newest first
    static auto* chain = new std::vector<Hook*>();
    return *chain;
}

Hook* HookAfter(Hook* hook) {
    auto& chain = Chain();
    auto it = hook ? std::find(chain.begin(), chain.end(), hook) : chain.begin();
    if (hook && it != chain.end()) {
        ++it;
    }
    return it == chain.end() ? nullptr : *it;
}

HOOKPROC ProcAfter(Hook* hook) {
    std::lock_guard lock(g_lock);
    Hook* next = HookAfter(hook);
    return next ? next->proc : nullptr;
}

}  // namespace

namespace jux::user {

bool RunKeyboardHooks(WPARAM message, KBDLLHOOKSTRUCT* info) {
    HOOKPROC proc;
    std::shared_ptr<CMessageQueue> owner;
    {
        std::lock_guard lock(g_lock);
        Hook* first = HookAfter(nullptr);
        if (!first) {
            return false;
        }
        proc = first->proc;
        owner = first->owner;
    }
    // The event is copied: a hook that answers late must not see a dead one.
    auto event = std::make_shared<KBDLLHOOKSTRUCT>(*info);
    auto answer = owner->RunOnThread(
        [proc, message, event] { return proc(HC_ACTION, message, reinterpret_cast<LPARAM>(event.get())); },
        kHookTimeoutMs);
    return answer && *answer != 0;
}

}  // namespace jux::user

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    if (idHook != WH_KEYBOARD_LL || !proc) {
        return nullptr;
    }
    auto* hook = new Hook{proc, jux::user::CMessageQueue::Current()};
    std::lock_guard lock(g_lock);
    Chain().insert(Chain().begin(), hook);
    return reinterpret_cast<HHOOK>(hook);
}

BOOL UnhookWindowsHookEx(HHOOK hhook) {
    auto* hook = reinterpret_cast<Hook*>(hhook);
    std::lock_guard lock(g_lock);
    auto it = std::find(Chain().begin(), Chain().end(), hook);
    if (it == Chain().end()) {
        return FALSE;
    }
    Chain().erase(it);
    delete hook;
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhook, int code, WPARAM wParam, LPARAM lParam) {
    HOOKPROC next = ProcAfter(reinterpret_cast<Hook*>(hhook));
    return next ? next(code, wParam, lParam) : 0;
}

// The hook calls are also looked up by their plain names at run time (as in
// the device's core library), so they are exported under those names too.
extern "C" {
HHOOK JuxSetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId) __asm__("SetWindowsHookExW");
LRESULT JuxCallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) __asm__("CallNextHookEx");
BOOL JuxUnhookWindowsHookEx(HHOOK hook) __asm__("UnhookWindowsHookEx");

HHOOK JuxSetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId) {
    return SetWindowsHookExW(idHook, proc, module, threadId);
}
LRESULT JuxCallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(hook, code, wParam, lParam);
}
BOOL JuxUnhookWindowsHookEx(HHOOK hook) { return UnhookWindowsHookEx(hook); }
}
