// The groups of message-window options that the settings sheet edits as
// whole blocks (see CMsgWindowSettings).
#pragma once

#include "CJuxString.h"

// Chat-log formatting; the int fields other than counts and key choices in these groups serve as 0
// or 1 switches, and the initializers are the values of a fresh record.
struct MsgFormatting {
    int showNames = 1;
    int showTime = 0;
    int textOnNewLine = 0;
    CJuxString ownName;

    // Written out field by field: a field added to this struct must be added here too, or a change
    // to it alone would compare as equal.
    bool operator==(const MsgFormatting& other) const
    {
        return showNames == other.showNames && showTime == other.showTime &&
               textOnNewLine == other.textOnNewLine && ownName == other.ownName;
    }
    bool operator!=(const MsgFormatting& other) const { return !(*this == other); }
};

struct EditorOptions {
    int maxLines = 3;
    int showSendButton = 1;
    int sendOnEnter = 1;
    // The defaulted comparison takes in new fields by itself, and != follows from it.
    bool operator==(const EditorOptions&) const = default;
};

struct SmiliesOptions {
    int maxSmileys = 10;
    int compactDialog = 0;
    bool operator==(const SmiliesOptions&) const = default;
};

struct ToolbarOptions {
    int showToolbar = 1;
    int showSmiliesButton = 1;
    int showSendButton = 0;
    bool operator==(const ToolbarOptions&) const = default;
};

struct ReplyOptions {
    int sendImmediately = 0;
    int inContextMenu = 1;
    bool operator==(const ReplyOptions&) const = default;
};

struct ControlOptions {
    int caretLeftRight = 1;
    int caretUpDown = 1;
    int volumeForScroll = 1;
    int leftKey = 2;  // 0 Send, 1 Smilies, 2 Minimize, 3 Close
    int reverseKeys = 0;
    bool operator==(const ControlOptions&) const = default;
};

// Fields compare independently: two records with showHistory 0 but counts 4 and 5 are still
// different.
struct HistoryOptions {
    int showHistory = 1;
    int count = 4;
    bool operator==(const HistoryOptions&) const = default;
};
