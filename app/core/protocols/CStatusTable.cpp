/*
 * Holds the status rows from which the summary status takes its text, pictures and menu. Build
 * copies the constant rows into m_rows, and LoadNames then replaces only the texts, so it has no
 * effect before Build. Readers and writers take the same lock, and Find hands out a copy, so a
 * language change cannot alter a row while it is being read.
 */
#include "CStatusTable.h"

#include "ProtocolStatus.h"

namespace {

struct StatusRow {
    int status;
    int picture;
    const char16_t* english;
};

// Menu order; pictures are skin picture indices.
constexpr StatusRow kRows[Protocols::StatusCount] = {
    {Protocols::StatusFreeForChat, 7, u"Free for Chat"},
    {Protocols::StatusEvil, 6, u"Evil"},
    {Protocols::StatusDepression, 4, u"Depression"},
    {Protocols::StatusAtHome, 0, u"@ Home"},
    {Protocols::StatusAtWork, 1, u"@ Work"},
    {Protocols::StatusLunch, 10, u"Lunch"},
    {Protocols::StatusAway, 2, u"Away"},
    {Protocols::StatusNotAvailable, 11, u"Not Available"},
    {Protocols::StatusOccupied, 12, u"Occupied"},
    {Protocols::StatusDoNotDisturb, 5, u"Do not Disturb"},
    {Protocols::StatusOnline, 14, u"Online"},
    {Protocols::StatusInvisible, 9, u"Invisible"},
    {Protocols::StatusInvisibleForAll, 8, u"Invisible for All"},
    {Protocols::StatusConnecting, 3, u"Connecting"},
    {Protocols::StatusOffline, 13, u"Offline"},
};

// Offline follows the last of these in the menu, so it stands alone with no separator after it.
bool EndsMenuGroup(int status)
{
    return status == Protocols::StatusAtWork || status == Protocols::StatusDoNotDisturb ||
           status == Protocols::StatusInvisibleForAll;
}

}  // namespace

void CStatusTable::Build()
{
    CJuxLock lock(m_lock);
    // Emptied first so that building again does not double the rows.
    m_rows.RemoveAll();
    for (const StatusRow& row : kRows) {
        AccountStatusInfo info;
        info.status = row.status;
        info.text = CJuxString(row.english);
        info.images.Append(row.picture);
        m_rows.Append(info);
    }
}

void CStatusTable::LoadNames(const std::function<bool(int id, CJuxString& text)>& getString)
{
    CJuxLock lock(m_lock);
    for (int i = 0; i < m_rows.Count(); ++i) {
        // Matched by status code, not by index, so the fallback does not depend on the order of
        // m_rows.
        const StatusRow* english = nullptr;
        for (const StatusRow& row : kRows) {
            if (row.status == m_rows[i].status)
                english = &row;
        }
        // When a new pack lacks a text, the row goes back to English instead of keeping the
        // previous language.
        CJuxString text;
        if (getString && getString(m_rows[i].status, text))
            m_rows[i].text = text;
        else if (english)
            m_rows[i].text = CJuxString(english->english);
    }
}

bool CStatusTable::Find(int status, AccountStatusInfo* info)
{
    CJuxLock lock(m_lock);
    for (int i = 0; i < m_rows.Count(); ++i) {
        if (m_rows[i].status == status) {
            *info = m_rows[i];
            return true;
        }
    }
    return false;
}

void CStatusTable::AppendMenu(int currentStatus, MenuItemCallback callback, CJuxArray<CMenuItemInfo>* menu)
{
    CJuxLock lock(m_lock);
    for (int i = 0; i < m_rows.Count(); ++i) {
        const AccountStatusInfo& row = m_rows[i];
        // Connecting is a passing state that a user cannot choose. While it is the current status,
        // no row is checked.
        if (row.status == Protocols::StatusConnecting)
            continue;
        CMenuItemInfo item(row.text, reinterpret_cast<void*>(callback), row.status == currentStatus ? 1 : 0);
        item.icons = row.images;
        // The callback receives this code as the status to set.
        item.param = row.status;
        menu->Append(item);
        if (EndsMenuGroup(row.status))
            menu->Append(CMenuItemInfo(CMenuItemInfo::Separator));
    }
}
