// Event argument holding a copy of one text.
#pragma once

#include "CEventArg.h"
#include "CJuxString.h"

class CEventArgString : public CEventArg {
public:
    explicit CEventArgString(const CJuxString& text);

    const CJuxString& GetString() const { return m_text; }

protected:
    ~CEventArgString() override;

private:
    CJuxString m_text;
};

// New heap argument with a copy of the text and count 0; null when out of memory.
CEventArgString* CreateStringEventArg(const CJuxString& text);
