// Numbers of the program's resources, for its resource file.
#define IDS_APP_TITLE 1
#define IDS_WINDOW_CLASS 2
#define IDI_JUX 101
#define IDR_MAIN_MENUBAR 102
#define IDR_MAIN_ACCELERATORS 2
#define IDD_ABOUT 155
#define IDR_ABOUT_SOFTKEYS 163
#define IDC_ABOUT_ICON 1123
#define IDC_ABOUT_TITLE 1122
#define IDC_ABOUT_BUILD 1121
#define IDC_ABOUT_TEXT 1056
