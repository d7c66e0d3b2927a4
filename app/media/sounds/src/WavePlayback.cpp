/*
 * Loads a wave file, opens an output device for its format and hands a prepared buffer to the
 * sound controller's queue with the volume to play it at. A failure at any step before that frees
 * what was made so far and plays nothing. The volume is a percentage kept in the settings.
 */
#include "WavePlayback.h"

#include <cstring>
#include <new>

#include "CSettingsManager.h"
#include "CSoundController.h"
#include "CWaveFile.h"
#include "ServiceGuids.h"

namespace {
const CJuxString kVolumeKey(u"Volume");
}

void SetSoundVolume(int percent) {
    if (CSettingsManager* settings = CSoundController::GetSettings()) {
        settings->WriteDword(GuiGuid, kVolumeKey, &percent);
    }
}

int GetSoundVolume() {
    int percent = 100;
    CSettingsManager* settings = CSoundController::GetSettings();
    if (!settings || !settings->ReadDword(GuiGuid, kVolumeKey, &percent)) {
        return 100;
    }
    // Clamped on reading because SetSoundVolume stores the number as given.
    return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void PlayWaveFile(const WCHAR* path) {
    if (!path) {
        return;
    }
    CWaveFile wave;
    if (!wave.Load(CJuxString(path))) {
        return;
    }
    const HWND window = CSoundController::GetWindow();
    if (!window) {
        return;
    }
    HWAVEOUT device = nullptr;
    bool opened = false;
    const UINT devices = waveOutGetNumDevs();
    // Takes the first device that accepts the format; its messages go to the controller's window.
    for (UINT id = 0; id < devices && !opened; ++id) {
        opened = waveOutOpen(&device, id, &wave.GetFormat(), reinterpret_cast<DWORD_PTR>(window), 0,
                             CALLBACK_WINDOW) == MMSYSERR_NOERROR;
    }
    if (!opened) {
        return;
    }
    auto* header = new (std::nothrow) WAVEHDR{};
    char* samples = new (std::nothrow) char[wave.GetSamples().size()];
    if (!header || !samples) {
        delete header;
        delete[] samples;
        waveOutClose(device);
        return;
    }
    // The samples are copied because wave ends with this function, before playing is over.
    std::memcpy(samples, wave.GetSamples().data(), wave.GetSamples().size());
    header->lpData = samples;
    header->dwBufferLength = static_cast<DWORD>(wave.GetSamples().size());
    if (waveOutPrepareHeader(device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        delete[] samples;
        delete header;
        waveOutClose(device);
        return;
    }
    // One 16-bit level per channel: 50 % gives 32767, put in both halves.
    const DWORD level = static_cast<DWORD>(GetSoundVolume() * 655.35);
    CSoundController::Queue(device, header, level | (level << 16));
}
