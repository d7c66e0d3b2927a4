// Resource ids of the history viewer (History.jrc) and its commands.
#pragma once

#define IDD_HISTORY 153
// The soft-key menu shares the dialog's number (menu 110 is the message window's).
#define IDR_HISTORY_SOFTKEYS 153

#define IDC_HISTORY_FIND_LABEL 1066
#define IDC_HISTORY_FIND_TEXT 1056
#define IDC_HISTORY_FIND_GO 1019
#define IDC_HISTORY_WHOLE_WORD 1064
#define IDC_HISTORY_WHOLE_WORD_LABEL 1119
#define IDC_HISTORY_MATCH_CASE 1065
#define IDC_HISTORY_MATCH_CASE_LABEL 1120

#define IDM_HISTORY_FIND 32783
#define IDM_HISTORY_MENU 32782

#define IDM_HISTORY_TOTAL 3000
#define IDM_HISTORY_REFRESH 3001
#define IDM_HISTORY_DELETE 3002
#define IDM_HISTORY_SAVE_AS 3003
#define IDM_HISTORY_CLOSE 3004
