/*
 * Queued sounds go through a single slot, m_current, so one sound plays at a time. Queue adds a
 * sound from its caller's thread and posts WM_SOUND_QUEUED; the window procedure then runs
 * StartNext, which writes the front sound to its device. When the device reports MM_WOM_DONE,
 * OnDone frees that sound and posts the same message again, which keeps the run going. Every path
 * that drops a sound ends in Release, except that Queue frees it directly when no controller
 * exists.
 */
#include "CSoundController.h"

#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "HiddenWindow.h"
#include "ServiceGuids.h"

namespace {
std::atomic<CSoundController*> g_controller{nullptr};
}

bool CSoundController::Create(Services::CServicesManager* services) {
    if (g_controller.load()) {
        return true;
    }
    auto* controller = new CSoundController();
    controller->m_services = services;
    controller->m_window = CreateHiddenWindow(u"Jux Sound Controller Window", &CSoundController::WindowProc);
    if (!controller->m_window) {
        delete controller;
        return false;
    }
    // Published only once the window exists, so Queue never posts to a controller without one.
    g_controller.store(controller);
    return true;
}

bool CSoundController::IsCreated() { return g_controller.load() != nullptr; }

HWND CSoundController::GetWindow() {
    CSoundController* c = g_controller.load();
    return c ? c->m_window : nullptr;
}

CSettingsManager* CSoundController::GetSettings() {
    CSoundController* c = g_controller.load();
    if (!c || !c->m_services) {
        return nullptr;
    }
    return static_cast<CSettingsManager*>(c->m_services->GetClient(SettingsServiceGuid));
}

void CSoundController::Shutdown() {
    // Taking the pointer out first makes later Queue calls free their sound themselves and makes
    // WindowProc ignore messages still on their way.
    CSoundController* c = g_controller.exchange(nullptr);
    if (!c) {
        return;
    }
    {
        CJuxLock lock(c->m_lock);
        while (!c->m_queue.empty()) {
            Sound s = c->m_queue.front();
            c->m_queue.pop_front();
            c->Release(s);
        }
        if (c->m_current.header) {
            // The done message may never be dispatched now: finish here.
            waveOutReset(c->m_current.device);
            Sound s = c->m_current;
            // m_current is emptied before Release, which restores the volume only when neither a
            // waiting nor a current sound remains.
            c->m_current = {};
            c->Release(s);
            --c->m_playing;
        }
    }
    DestroyWindow(c->m_window);
    delete c;
}

void CSoundController::Queue(HWAVEOUT device, WAVEHDR* header, DWORD volume) {
    CSoundController* c = g_controller.load();
    if (!c) {
        waveOutUnprepareHeader(device, header, sizeof(WAVEHDR));
        delete[] header->lpData;
        delete header;
        waveOutClose(device);
        return;
    }
    CJuxLock lock(c->m_lock);
    if (c->m_queue.size() >= kMaxWaiting) {
        // A burst of alerts (hundreds of messages a second) would otherwise
        // hold every sound's samples and play on for minutes.
        c->Release({device, header});
        return;
    }
    // Read before the new volume is set, and only for the first sound of a run; a later read would
    // return the volume this class set itself.
    if (!c->m_volumeSaved) {
        c->m_volumeSaved = waveOutGetVolume(device, &c->m_savedVolume) == MMSYSERR_NOERROR;
    }
    waveOutSetVolume(device, volume);
    c->m_queue.push_back({device, header});
    PostMessageW(c->m_window, WM_SOUND_QUEUED, 0, 0);
}

void CSoundController::Release(const Sound& sound) {
    waveOutUnprepareHeader(sound.device, sound.header, sizeof(WAVEHDR));
    delete[] sound.header->lpData;
    delete sound.header;
    if (m_volumeSaved && m_queue.empty() && !m_current.header) {
        waveOutSetVolume(sound.device, m_savedVolume);
        m_volumeSaved = false;
    }
    waveOutClose(sound.device);
}

void CSoundController::OnDone(HWAVEOUT device, WAVEHDR* header) {
    {
        CJuxLock lock(m_lock);
        // The header is only compared as a pointer here, never read, because it may already have
        // been freed.
        if (!header || header != m_current.header) {
            return;  // already finished by a shutdown
        }
        Sound s = m_current;
        m_current = {};
        Release(s);
        --m_playing;
    }
    PostMessageW(m_window, WM_SOUND_QUEUED, 0, 0);
}

void CSoundController::StartNext() {
    CJuxLock lock(m_lock);
    // A message that arrives while a sound plays does nothing; OnDone posts another. If a write
    // fails, that sound is freed and the loop tries the next, since no completion message would
    // come for it.
    while (!m_queue.empty() && m_playing.load() == 0) {
        m_current = m_queue.front();
        m_queue.pop_front();
        ++m_playing;
        if (waveOutWrite(m_current.device, m_current.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) {
            return;
        }
        Sound s = m_current;
        m_current = {};
        Release(s);
        --m_playing;
    }
}

LRESULT CALLBACK CSoundController::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CSoundController* c = g_controller.load();
    if (c && c->m_window == hwnd) {
        if (msg == MM_WOM_DONE) {
            c->OnDone(reinterpret_cast<HWAVEOUT>(wParam), reinterpret_cast<WAVEHDR*>(lParam));
        } else if (msg == WM_SOUND_QUEUED) {
            c->StartNext();
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
