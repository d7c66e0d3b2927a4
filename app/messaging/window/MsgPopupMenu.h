// Tracking of the message window's popup menus: TrackPopupMenuEx with
// TPM_RETURNCMD unless start-up installs another tracker (the program's,
// which tests may steer).
#pragma once

#include <functional>

#include <windows.h>

using MsgPopupTracker = std::function<UINT(HMENU menu, UINT flags, int x, int y, HWND owner)>;

void SetMsgPopupTracker(MsgPopupTracker tracker);
UINT TrackMsgPopup(HMENU menu, UINT flags, int x, int y, HWND owner);
