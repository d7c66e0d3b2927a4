// Status codes shared by the program and every protocol plug-in. The code is
// also the language-pack id of the status name.
#pragma once

namespace Protocols {

enum Status : int {
    StatusOffline = 0,
    StatusConnecting = 1,
    StatusOnline = 2,
    StatusInvisible = 3,
    StatusInvisibleForAll = 4,
    StatusFreeForChat = 5,
    StatusEvil = 6,
    StatusDepression = 7,
    StatusAtHome = 8,
    StatusAtWork = 9,
    StatusLunch = 10,
    StatusAway = 11,
    StatusNotAvailable = 12,
    StatusOccupied = 13,
    StatusDoNotDisturb = 14,
};

constexpr int StatusCount = 15;

// What a synchronous request yields when the account did not answer in time.
constexpr int RequestTimedOut = static_cast<int>(0xCCCCCCCCu);

// The time-out value is negative, so it counts as not connected.
constexpr bool IsConnected(int status) { return status >= StatusOnline; }

}  // namespace Protocols
