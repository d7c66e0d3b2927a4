// The one wave-out device: every open handle's written buffers, converted to
// the device's format at write time and mixed by SDL's audio thread. The SDL
// device opens with the first handle and closes IdleCloseMs after the last
// one closed, on a thread of its own: closing it waits for SDL's audio thread,
// which a caller (the GUI, after each sound) must not, and a sound soon after
// another finds it open.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "mmsystem.h"

namespace jux::media {

class CWaveDevice {
public:
    static CWaveDevice& Get();

    MMRESULT Open(HWAVEOUT* out, const WAVEFORMATEX& format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
    MMRESULT Close(HWAVEOUT handle);
    MMRESULT Prepare(HWAVEOUT handle, WAVEHDR* header);
    MMRESULT Unprepare(HWAVEOUT handle, WAVEHDR* header);
    MMRESULT Write(HWAVEOUT handle, WAVEHDR* header);
    MMRESULT Reset(HWAVEOUT handle);
    MMRESULT GetVolume(HWAVEOUT handle, DWORD* volume);
    MMRESULT SetVolume(HWAVEOUT handle, DWORD volume);

    static bool IsSupported(const WAVEFORMATEX& format);
    // How long the SDL device stays open without a handle (tests shorten it).
    static inline std::atomic<int> IdleCloseMs{3000};
    bool DeviceOpen();

private:
    struct Buffer {
        WAVEHDR* header;
        std::vector<uint8_t> samples;  // device format
        size_t position = 0;
    };
    struct Handle {
        WAVEFORMATEX format;
        HWND window;
        std::deque<Buffer> buffers;
    };

    CWaveDevice() = default;
    Handle* Find(HWAVEOUT handle);
    bool StartDevice();
    void StopDevice();
    // With m_openLock held: the device closes IdleCloseMs from now unless a
    // handle opens first.
    void StopLater();
    void CloseWhenIdle();
    bool Convert(const Handle& handle, const WAVEHDR& header, std::vector<uint8_t>* out) const;
    void Finish(Handle& handle, WAVEHDR* header);
    static void Callback(void* self, uint8_t* stream, int length);
    void Mix(uint8_t* stream, int length);

    std::mutex m_openLock;  // starting and stopping the SDL device
    std::mutex m_lock;      // handles and buffers; taken by the audio thread
    std::vector<std::unique_ptr<Handle>> m_handles;
    uint32_t m_sdlDevice = 0;
    bool m_deviceOpen = false;          // under m_openLock, like the two below
    bool m_stopPending = false;
    std::chrono::steady_clock::time_point m_stopAt;
    bool m_closerRunning = false;
    std::condition_variable m_stopChanged;
    DWORD m_volume = 0xFFFFFFFF;
};

}  // namespace jux::media
