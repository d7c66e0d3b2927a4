// One extended status of an account: its capability and the title and
// description the user gave it.
#pragma once

#include "Capability.h"

class XStatusEntry : public Capability {
public:
    XStatusEntry() = default;
    XStatusEntry(const Capability& capability) : Capability(capability) {}
    XStatusEntry(const XStatusEntry& other) = default;
    XStatusEntry& operator=(const XStatusEntry& other) = default;
    ~XStatusEntry() override = default;

    CJuxString statusName;
    CJuxString statusDescription;
};
