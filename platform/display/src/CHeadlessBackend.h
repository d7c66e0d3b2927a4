// A screen that is only memory: for tests and machines without a display.
#pragma once

#include "IDisplayBackend.h"

namespace jux::display {

class CHeadlessBackend : public IDisplayBackend {
public:
    bool WaitsForEvents() const override { return false; }
    void Wait(int) override {}
    void Wake() override {}
    void Present(const Surface&, const RECT&) override {}
    void Resize(int, int) override {}
};

}  // namespace jux::display
