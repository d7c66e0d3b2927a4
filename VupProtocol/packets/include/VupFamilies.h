// The SNAC families the plug-in uses and the versions it asks for, in the
// order they are announced (01/17) and declared ready (01/02).
#pragma once

#include "FamilyVersion.h"

#include <array>

namespace VupFamilies {

inline const std::array<FamilyVersion, 10>& Used()
{
    static const std::array<FamilyVersion, 10> families = {{{0x0001, 4},
                                                            {0x0013, 4},
                                                            {0x0002, 1},
                                                            {0x0003, 1},
                                                            {0x0015, 1},
                                                            {0x0004, 1},
                                                            {0x0006, 1},
                                                            {0x0009, 1},
                                                            {0x000A, 1},
                                                            {0x000B, 1}}};
    return families;
}

}  // namespace VupFamilies
