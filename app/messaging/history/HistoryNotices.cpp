/*
 * Composes the sentences shown when a history could not be saved or its damaged file was moved
 * aside. Both notices join translated fragments with the contact and the file's name without its
 * folders; a failed save also gets a reason picked from the system error code.
 */
#include "HistoryNotices.h"

#include <string>

#include "CAppearanceManager.h"

namespace {

CJuxString Text(int id, const char16_t* english) { return CAppearanceManager::TextOf(id, english); }

// The reason follows a colon, so it starts in lower case and leaves the full stop to the caller's
// next fragment.
CJuxString NoticeReason(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return Text(254, u"it may not be written to");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Text(255, u"the disk is full");
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return Text(256, u"it could not be created");
    default:
        return Text(257, u"it could not be written");
    }
}

}  // namespace

CJuxString HistoryFileNameOf(const CJuxString& path)
{
    // Walks back to just after the last '/': "a/b.jhx" has length 7, the loop stops at 2 and the 5
    // units "b.jhx" remain. Without a slash it reaches 0 and keeps the whole path.
    int slash = path.GetLength();
    while (slash > 0 && path.GetUnits()[slash - 1] != u'/')
        --slash;
    return path.Substring(slash, path.GetLength() - slash);
}

CJuxString HistoryNotSavedNotice(const CJuxString& contact, const CJuxString& file, DWORD error)
{
    return Text(258, u"The history of ") + contact + Text(259, u" could not be saved in ") + HistoryFileNameOf(file) +
           CJuxString(u": ") + NoticeReason(error) +
           Text(260, u". The chat keeps the messages that were not saved until it is closed.");
}

CJuxString HistoryMovedAsideNotice(const CJuxString& contact, const CJuxString& aside, int kept)
{
    CJuxString notice = Text(261, u"The history of ") + contact +
                        Text(262, u" was damaged and could not be added to. It is kept as ") + HistoryFileNameOf(aside);
    // Zero or less takes the wording without a number.
    if (kept <= 0)
        return notice + Text(263, u" in the History folder; a new history was started.");
    return notice + Text(264, u" in the History folder; a new history was started with the ") +
           CJuxString(std::to_string(kept).c_str(), 65001) + Text(265, u" messages that could be read.");
}
