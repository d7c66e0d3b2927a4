// The notification options, stored under GuiGuid as one byte each. The
// Events preferences page copies the whole record out and back.
#pragma once

struct NotificationOptions {
    int turnOff = 0;             // "Turn off"
    int signOn = 0;              // "Sign on"
    int signOff = 0;             // "Sign off"
    int dontBlink = 0;           // "Dont blinking"
    int showMsg = 1;             // "Show msg"
    int dontShowIfOccupied = 0;  // "Dont show if occupied"
    int dontShowIfActive = 1;    // "Dont show if active"
    int wakeUp = 0;              // "Wake up"
    int useBlinking = 1;         // "Use blinking"
};
