// Event argument carrying a copy of a ContactStatus ("Contact status
// changed"). Header-only: every module that sends one gets its own class of
// this layout.
#pragma once

#include <initializer_list>
#include <new>

#include "CEventArg.h"
#include "ContactStatus.h"

class CStatusEventArg : public CEventArg {
public:
    // The copy keeps no spare room: a flood of status changes may leave
    // many of them waiting in a queue.
    explicit CStatusEventArg(const ContactStatus& status) : m_status(status)
    {
        for (CJuxArray<CJuxArray<int>>* places : {&m_status.statusImages, &m_status.extraImages}) {
            places->Compress();
            for (CJuxArray<int>& place : *places)
                place.Compress();
        }
    }

    const ContactStatus& GetStatus() const { return m_status; }

protected:
    ~CStatusEventArg() override = default;

private:
    ContactStatus m_status;
};

// A new heap argument holding a deep copy of the status; null when memory runs out.
inline CStatusEventArg* CreateStatusEventArg(const ContactStatus& status)
{
    return new (std::nothrow) CStatusEventArg(status);
}
