// Resource ids of the Vup plug-in's own resources (Vup.jrc).
#pragma once

// The extended-status picker and its soft-key bar.
#define IDD_XSTATUS 156
#define IDR_XSTATUS_MENU 138
#define IDC_XSTATUS_NAME 1040
#define IDC_XSTATUS_DESC 1041
#define IDC_XSTATUS_NAME_LABEL 1088
#define IDC_XSTATUS_DESC_LABEL 1089
