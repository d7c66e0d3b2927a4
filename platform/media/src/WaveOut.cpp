/*
 * Implements the waveOut functions by handing each call to the one CWaveDevice that Get() returns.
 * Only checks that need no device state are made here: device id, format pointer and header size.
 * Handles go to the device as they come, and its result goes back to the caller.
 */
#include "CWaveDevice.h"
#include "mmsystem.h"

using jux::media::CWaveDevice;

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen) {
    // One device is reported, so only id 0 and WAVE_MAPPER reach it; id 1 already fails.
    if (uDeviceID != 0 && uDeviceID != WAVE_MAPPER) {
        return MMSYSERR_BADDEVICEID;
    }
    // The call below dereferences the format, so null has to be turned away first.
    if (!pwfx) {
        return MMSYSERR_INVALPARAM;
    }
    return CWaveDevice::Get().Open(phwo, *pwfx, dwCallback, dwInstance, fdwOpen);
}

MMRESULT waveOutClose(HWAVEOUT hwo) { return CWaveDevice::Get().Close(hwo); }

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    return cbwh < sizeof(WAVEHDR) ? MMSYSERR_INVALPARAM : CWaveDevice::Get().Prepare(hwo, pwh);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    return cbwh < sizeof(WAVEHDR) ? MMSYSERR_INVALPARAM : CWaveDevice::Get().Unprepare(hwo, pwh);
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    return cbwh < sizeof(WAVEHDR) ? MMSYSERR_INVALPARAM : CWaveDevice::Get().Write(hwo, pwh);
}

MMRESULT waveOutReset(HWAVEOUT hwo) { return CWaveDevice::Get().Reset(hwo); }

MMRESULT waveOutGetVolume(HWAVEOUT hwo, LPDWORD pdwVolume) { return CWaveDevice::Get().GetVolume(hwo, pdwVolume); }

MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume) { return CWaveDevice::Get().SetVolume(hwo, dwVolume); }
