// The program's one animation ticker: the groups of smiley windows, each
// advanced by its frame delays from a single thread that sleeps until the
// earliest group is due (at most 10 s) and wakes at once when a window comes.
//
// Windows are added and removed on the GUI thread. Lock order: the manager
// lock, then a group's lock, then the smiley render lock.
#pragma once

#include <functional>

#include <windows.h>

#include "AnimationGroup.h"
#include "CJuxArray.h"
#include "CJuxCriticalSection.h"

class CSmileySet;

class CAnimationManager : public CJuxArray<AnimationGroup*> {
public:
    // Where the smileys come from; by default the appearance manager's set.
    using SmileySource = std::function<CSmileySet*()>;

    explicit CAnimationManager(SmileySource source = {});
    ~CAnimationManager() override;
    CAnimationManager(const CAnimationManager&) = delete;
    CAnimationManager& operator=(const CAnimationManager&) = delete;

    // The program's manager, null while there is none.
    static CAnimationManager* Instance();

    AnimationGroup* AddWindow(CAnimatedImageWnd* window);
    void RemoveWindow(CAnimatedImageWnd* window);
    void StartTicker();
    // The ticker leaves its loop at its next wake-up.
    void StopAll();
    // True while a ticker thread exists that has not been joined.
    bool IsTickerRunning();
    // The smiley set the windows show.
    CSmileySet* GetSmileySet();

private:
    struct TickerStart {
        CAnimationManager* manager;
        unsigned generation;
    };
    static DWORD TickerThread(LPVOID start);
    void TickerLoop(unsigned generation);
    AnimationGroup* FindGroup(int smileyIndex);

    SmileySource m_source;
    HANDLE m_ticker = nullptr;
    CJuxCriticalSection m_lock;
    int m_running = 0;  // under the manager lock
    unsigned m_generation = 0;
    HANDLE m_wake = nullptr;
};
