// Playing wave files one after another, at the volume the user chose.
#pragma once

#include "wintypes.h"

// "Volume" (dword under GuiGuid), percent 0 to 100; 100 without a settings
// store. They use the settings store of the running sound controller.
void SetSoundVolume(int percent);
int GetSoundVolume();
// Queues a RIFF/WAVE PCM file; anything else (missing, short, another
// encoding, no sample data) plays nothing. Any thread.
void PlayWaveFile(const WCHAR* path);
