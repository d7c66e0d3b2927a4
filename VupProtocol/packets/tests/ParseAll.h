// Runs every incoming parser of the packet library, and every accessor that
// reads further into the frame, over one buffer. Used by the malformed-input
// tests and the fuzzer.
#pragma once

#include <windows.h>

void ParseWithEveryParser(const BYTE* data, int length);
