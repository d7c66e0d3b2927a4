/*
 * Keeps the groups in its own array, one for each smiley index in use, and advances them from a
 * ticker thread. AddWindow finds or creates the group and starts the ticker if the smiley has more
 * than one frame; RemoveWindow deletes a group along with its last window and stops the ticker
 * after the last group. The ticker holds the manager lock for a whole round of ticks, so the
 * joining in StopAll has to happen outside that lock.
 */
#include "CAnimationManager.h"

#include <algorithm>
#include <atomic>

#include "CAnimatedImageWnd.h"
#include "CAppearanceManager.h"
#include "CSmileySet.h"

namespace {

std::atomic<CAnimationManager*> g_instance{nullptr};

// The longest the ticker sleeps.
constexpr int kMaxWait = 10000;

}  // namespace

CAnimationManager::CAnimationManager(SmileySource source) : CJuxArray<AnimationGroup*>(10), m_source(std::move(source))
{
    if (!m_source) {
        m_source = [] {
            CAppearanceManager* appearance = CAppearanceManager::Instance();
            return appearance ? appearance->GetSmileySet() : nullptr;
        };
    }
    // An auto-reset event: a signal set while the ticker is busy is kept and ends its next wait at
    // once.
    m_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_instance.store(this);
}

CAnimationManager::~CAnimationManager()
{
    CAnimationManager* self = this;
    // Cleared only if it still names this manager. Windows that go later then find no instance and
    // leave the deleted groups alone.
    g_instance.compare_exchange_strong(self, nullptr);
    StopAll();
    for (AnimationGroup* group : *this)
        delete group;
    RemoveAll();
    if (m_wake)
        CloseHandle(m_wake);
}

CAnimationManager* CAnimationManager::Instance()
{
    return g_instance.load();
}

CSmileySet* CAnimationManager::GetSmileySet()
{
    return m_source();
}

AnimationGroup* CAnimationManager::FindGroup(int smileyIndex)
{
    for (AnimationGroup* group : *this) {
        if (group->smileyIndex == smileyIndex)
            return group;
    }
    return nullptr;
}

AnimationGroup* CAnimationManager::AddWindow(CAnimatedImageWnd* window)
{
    // The set is fetched before the lock: fetching may wait for its loader.
    CSmileySet* set = m_source();
    AnimationGroup* group;
    {
        CJuxLock guard(m_lock);
        group = FindGroup(window->GetSmileyIndex());
        if (!group) {
            const int index = window->GetSmileyIndex();
            // A group without a smiley is still made: it is never due and its windows paint
            // nothing.
            CSmiley* smiley = set && index >= 0 && index < set->Count() ? set->At(index) : nullptr;
            group = new AnimationGroup(smiley, index);
            Append(group);
            SetEvent(m_wake);  // the ticker's wait may have to be shorter now
        }
        group->windows.Append(window);
    }
    if (group->smiley && group->smiley->GetFrameCount() > 1)
        StartTicker();
    return group;
}

void CAnimationManager::RemoveWindow(CAnimatedImageWnd* window)
{
    bool last = false;
    {
        CJuxLock guard(m_lock);
        AnimationGroup* group = FindGroup(window->GetSmileyIndex());
        if (!group)
            return;
        CJuxArray<CAnimatedImageWnd*>& windows = group->windows;
        for (int i = 0; i < windows.Count(); ++i) {
            if (windows[i] == window) {
                windows.Remove(i);
                break;
            }
        }
        if (windows.Count() == 0) {
            for (int i = 0; i < Count(); ++i) {
                if (At(i) == group) {
                    Remove(i);
                    break;
                }
            }
            // Deleted under the lock, so the ticker cannot be inside this group's Tick.
            delete group;
            last = Count() == 0;
        }
    }
    if (last)
        StopAll();
}

void CAnimationManager::StartTicker()
{
    CJuxLock guard(m_lock);
    if (m_running)
        return;
    // A ticker being stopped by StopAll on another thread sees the new
    // generation and leaves without ticking; StopAll joins it.
    TickerStart* start = new TickerStart{this, ++m_generation};
    // Once created, the thread owns start and deletes it. If creation fails, m_running stays 0 and
    // a later call tries again.
    m_ticker = CreateThread(nullptr, 0, TickerThread, start, 0, nullptr);
    if (m_ticker)
        m_running = 1;
    else
        delete start;
}

void CAnimationManager::StopAll()
{
    HANDLE ticker;
    {
        CJuxLock guard(m_lock);
        m_running = 0;
        // Whoever takes the handle here joins and closes it; a second caller finds null and
        // returns without waiting.
        ticker = m_ticker;
        m_ticker = nullptr;
    }
    if (!ticker)
        return;
    SetEvent(m_wake);
    WaitForSingleObject(ticker, INFINITE);
    CloseHandle(ticker);
}

bool CAnimationManager::IsTickerRunning()
{
    CJuxLock guard(m_lock);
    return m_ticker != nullptr;
}

DWORD CAnimationManager::TickerThread(LPVOID param)
{
    TickerStart* start = static_cast<TickerStart*>(param);
    CAnimationManager* self = start->manager;
    const unsigned generation = start->generation;
    delete start;
    self->TickerLoop(generation);
    return 0;
}

void CAnimationManager::TickerLoop(unsigned generation)
{
    // The first round runs at once, so a new group, with no time left, moves straight to frame 1.
    int wait = 0;
    DWORD last = GetTickCount();
    for (;;) {
        WaitForSingleObject(m_wake, static_cast<DWORD>(wait));
        // The time that really passed: a wake-up for a new window comes early.
        const DWORD now = GetTickCount();
        // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms. The limit is applied before the cast, so the result cannot turn negative.
        const int elapsed = static_cast<int>(std::min<DWORD>(now - last, kMaxWait));
        last = now;
        CJuxLock guard(m_lock);
        if (!m_running || m_generation != generation)
            return;
        // Groups with 250 and 100 ms left give a wait of 100; a still picture's INT_MAX leaves the
        // 10 s in place.
        int next = kMaxWait;
        for (AnimationGroup* group : *this)
            next = std::min(next, group->Tick(elapsed));
        wait = next;
    }
}
