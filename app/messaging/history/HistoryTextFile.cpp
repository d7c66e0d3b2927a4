/*
 * Saves exported text through a temporary file and derives the export's path from the history
 * file's path.
 */
#include "HistoryTextFile.h"

#include <windows.h>

#include "jux/Utf8.h"

bool WriteHistoryText(const CJuxString& path, const std::u16string& text)
{
    if (path.GetLength() == 0)
        return false;
    std::string bytes = "\xEF\xBB\xBF" + jux::ToUtf8(text.data(), text.size());
    CJuxString temporary = path + CJuxString(u".tmp");
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as a failure too, and the flush comes before the rename so that the old
    // file is replaced only after the new bytes were written out.
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    // The handle was opened without sharing, so it must be closed before the file can be moved or
    // deleted.
    CloseHandle(file);
    if (ok && MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileW(temporary);
    return false;
}

CJuxString HistoryTextPath(const CJuxString& historyPath)
{
    int length = historyPath.GetLength();
    if (length == 0)
        return CJuxString();
    CJuxString base = historyPath;
    // "a.jhx" becomes "a.txt", while "a.log" keeps its ending and becomes "a.log.txt".
    if (length > 4 && historyPath.Substring(length - 4, 4) == CJuxString(u".jhx"))
        base = historyPath.Substring(0, length - 4);
    return base + CJuxString(u".txt");
}
