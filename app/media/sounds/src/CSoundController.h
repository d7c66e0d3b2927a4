// Plays queued sounds strictly one after another. Any thread queues an open,
// prepared sound; the hidden controller window, on the GUI thread that made
// it, writes the next one when none plays and frees each when it is done.
//
// Volume: the device's volume from before the first sound of a run is kept
// once and comes back when the queue has run empty.
//
// Lock: the queue lock is taken inside the sounds table lock, never around it.
#pragma once

#include <atomic>
#include <deque>

#include <windows.h>
#include <mmsystem.h>

#include "CJuxCriticalSection.h"

namespace Services {
class CServicesManager;
}
class CSettingsManager;

// Posted to the controller window: a sound was queued or finished.
#define WM_SOUND_QUEUED (WM_USER + 107)

class CSoundController {
public:
    // On the GUI thread. `services` gives the settings store for the volume.
    static bool Create(Services::CServicesManager* services);
    // On the GUI thread that created it: drops the queue, stops the playing
    // sound without waiting for its completion message, destroys the window.
    static void Shutdown();
    static bool IsCreated();
    static HWND GetWindow();

    // Sounds waiting behind the playing one; more are dropped.
    static constexpr size_t kMaxWaiting = 3;

    // Takes an open device with its prepared header (whose lpData it frees);
    // sets the device to `volume` (both channels) while the sound plays.
    static void Queue(HWAVEOUT device, WAVEHDR* header, DWORD volume);
    static CSettingsManager* GetSettings();

private:
    struct Sound {
        HWAVEOUT device = nullptr;
        WAVEHDR* header = nullptr;
    };

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnDone(HWAVEOUT device, WAVEHDR* header);
    void StartNext();
    // Frees the sound and closes its device, giving the old volume back when
    // nothing else waits. Under the queue lock.
    void Release(const Sound& sound);

    HWND m_window = nullptr;
    Services::CServicesManager* m_services = nullptr;
    CJuxCriticalSection m_lock;
    std::deque<Sound> m_queue;
    Sound m_current;
    std::atomic<LONG> m_playing{0};
    bool m_volumeSaved = false;
    DWORD m_savedVolume = 0;
};
