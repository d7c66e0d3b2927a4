// Resource ids of the common dialogs (CommonDialogs.jrc).
#pragma once

#define IDD_COLOR_CHOOSER 141
#define IDD_PALETTE 142
#define IDD_COLOR_SCHEME 144
#define IDD_FONT 146
#define IDD_FILE_BROWSER 149
#define IDR_FILE_BROWSER_BAR 151
