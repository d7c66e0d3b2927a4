// The preferences and message-window sheets, driven by a dialog script.
#pragma once

#include "CMsgSettingsSheet.h"
#include "CPreferencesSheet.h"
#include "DialogTestSupport.h"

class TestPrefs : public dialogtest::Scripted<CPreferencesSheet, TestPrefs> {
public:
    using Scripted::Scripted;
};

class TestMsgSheet : public dialogtest::Scripted<CMsgSettingsSheet, TestMsgSheet> {
public:
    using Scripted::Scripted;
};
