#include "HistoryNotices.h"

#include <string>

#include "CAppearanceManager.h"

namespace {

// The text with "%1", "%2" ... replaced by the values; what the values hold
// is never read as a mark.
CJuxString FillIn(const CJuxString& text, std::initializer_list<CJuxString> values)
{
    std::u16string out;
    const WCHAR* units = text.GetUnits();
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const int n = i + 1 < length ? units[i + 1] - u'1' : -1;
        if (units[i] == u'%' && n >= 0 && n < static_cast<int>(values.size())) {
            const CJuxString& value = values.begin()[n];
            out.append(value.GetUnits() ? value.GetUnits() : u"", static_cast<size_t>(value.GetLength()));
            ++i;
            continue;
        }
        out += units[i];
    }
    return CJuxString(out.c_str());
}

CJuxString NoticeReason(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return CAppearanceManager::TextOf(401, u"it may not be written to");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return CAppearanceManager::TextOf(402, u"the disk is full");
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return CAppearanceManager::TextOf(403, u"it could not be created");
    default:
        return CAppearanceManager::TextOf(404, u"it could not be written");
    }
}

}  // namespace

CJuxString HistoryFileNameOf(const CJuxString& path)
{
    int slash = path.GetLength();
    while (slash > 0 && path.GetUnits()[slash - 1] != u'/')
        --slash;
    return path.Substring(slash, path.GetLength() - slash);
}

CJuxString HistoryNotSavedNotice(const CJuxString& contact, const CJuxString& file, DWORD error)
{
    return FillIn(CAppearanceManager::TextOf(400, u"The history of %1 could not be saved in %2: %3. The chat keeps the messages "
                          u"that were not saved until it is closed."),
                {contact, HistoryFileNameOf(file), NoticeReason(error)});
}

CJuxString HistoryMovedAsideNotice(const CJuxString& contact, const CJuxString& aside, int kept)
{
    if (kept <= 0)
        return FillIn(CAppearanceManager::TextOf(406, u"The history of %1 was damaged and could not be added to. It is kept as %2 "
                                      u"in the History folder; a new history was started."),
                      {contact, HistoryFileNameOf(aside)});
    CJuxString count(std::to_string(kept).c_str(), 65001);
    return FillIn(CAppearanceManager::TextOf(405, u"The history of %1 was damaged and could not be added to. It is kept as %2 in the "
                          u"History folder; a new history was started with the %3 messages that could be read."),
                {contact, HistoryFileNameOf(aside), count});
}
