// The root of one of the control's two trees; it carries the control.
#pragma once

#include "CCLItem.h"

class CCLRootItem final : public CCLItem {
public:
    explicit CCLRootItem(IClItemHost* host) : m_host(host) {}

    int GetItemHeight() const override { return 0; }
    Kind GetKind() const override { return Kind::Root; }
    IClItemHost* GetHost() const { return m_host; }

private:
    IClItemHost* m_host;
};
