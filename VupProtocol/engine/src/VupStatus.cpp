/*
 * Translates between the program's statuses and the 16-bit status word of the protocol. The way
 * back is not exact: both invisible statuses share 0x0100, which returns as plain invisible.
 */
#include "VupStatus.h"

#include "ProtocolStatus.h"

using namespace Protocols;

WORD VupStatusToWire(int status)
{
    switch (status) {
    case StatusOnline: return 0x0000;
    case StatusInvisible:
    case StatusInvisibleForAll: return 0x0100;
    case StatusFreeForChat: return 0x0020;
    case StatusEvil: return 0x3000;
    case StatusDepression: return 0x4000;
    case StatusAtHome: return 0x5000;
    case StatusAtWork: return 0x6000;
    case StatusLunch: return 0x2001;
    case StatusAway: return 0x0001;
    case StatusNotAvailable: return 0x0004;
    case StatusOccupied: return 0x0010;
    case StatusDoNotDisturb: return 0x0002;
    default: return 0xFFFF;
    }
}

// Words can combine bits, so the order decides: 0x0005 has the bits 0x0004 and 0x0001 and gives
// not available.
int VupStatusFromWire(WORD word)
{
    if (word & 0x0020)
        return StatusFreeForChat;
    if (word & 0x0004)
        return StatusNotAvailable;
    if (word & 0x0002)
        return StatusDoNotDisturb;
    if (word & 0x0010)
        return StatusOccupied;
    // Must precede the test for 0x0001, which this word also contains.
    if (word == 0x2001)
        return StatusLunch;
    if (word & 0x0001)
        return StatusAway;
    if (word & 0x0100)
        return StatusInvisible;
    switch (word) {
    case 0x3000: return StatusEvil;
    case 0x4000: return StatusDepression;
    case 0x5000: return StatusAtHome;
    case 0x6000: return StatusAtWork;
    default: return StatusOnline;
    }
}
