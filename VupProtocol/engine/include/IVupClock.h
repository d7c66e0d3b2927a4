// Time for the account's timer threads. The plug-in sleeps in real time;
// tests hand in a clock they move themselves.
#pragma once

class CStopSignal;

class IVupClock {
public:
    virtual ~IVupClock() = default;
    // Waits ms milliseconds; false as soon as stop is set.
    virtual bool Sleep(CStopSignal& stop, int ms) = 0;
};

// Real time: waits on the signal itself.
IVupClock& RealVupClock();
