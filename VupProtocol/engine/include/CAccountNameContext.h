// The account's name as the packet classes ask for it.
#pragma once

#include "IVupAccountContext.h"

class CAccountNameContext final : public IVupAccountContext {
public:
    explicit CAccountNameContext(const CJuxString& name) : m_name(name) {}
    CJuxString GetAccountName() const override { return m_name; }

private:
    CJuxString m_name;
};
