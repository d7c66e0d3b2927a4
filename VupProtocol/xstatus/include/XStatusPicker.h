// The extended-status item of a Vup account's status menu.
#pragma once

#include <windows.h>

#include "CImageService.h"

class IXStatusPickerHost;

namespace XStatusPicker {

// Position of the picture of extended status 0 in the plug-in's image array;
// number k is at FirstImage + k.
inline constexpr int FirstImage = 37;
inline constexpr int PictureCount = 36;

// Set when the plug-in loads, before any menu exists; null when it unloads.
void SetHost(IXStatusPickerHost* host);
IXStatusPickerHost* GetHost();
// The appearance service's image service, or null when it is absent.
CImageService* GetImageService();

}  // namespace XStatusPicker

// Menu callback, on the GUI thread: lets the user pick the extended status of
// the account with this key and its texts; OK stores them on the account,
// Cancel changes nothing. Nothing happens for an unknown key.
void OnXStatusMenuItem(const void* key);

// The same as a menu item callback (CMenuItemInfo::data), for an item whose
// param holds the account key; the owner id is not used. Returns 0.
int OnXStatusMenuCommand(int ownerId, INT_PTR key);
