/*
 * Turns a stored sound path into one to open, asking the disk only about full paths. When no
 * replacement exists either, the stored text comes back unchanged.
 */
#include "SoundPath.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "FsPath.h"

namespace {

bool IsSeparator(WCHAR c) {
    return c == u'/' || c == u'\\';
}

bool IsAbsolute(const CJuxString& path) {
    const WCHAR* units = path.GetUnits();
    const int n = path.GetLength();
    return (n > 0 && IsSeparator(units[0])) || (n > 1 && units[1] == u':');
}

bool FileExists(const CJuxString& path) {
    // With an error code, a failed lookup counts as no file instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(ToFsPath(path), error);
}

}  // namespace

CJuxString SoundPath::FromStored(const CJuxString& stored, const CJuxString& programDir) {
    if (stored.GetLength() == 0) {
        return stored;
    }
    if (!IsAbsolute(stored)) {
        return programDir + stored;
    }
    if (FileExists(stored)) {
        return stored;
    }
    // "<some program folder>/Sounds/<rest>": this folder's "Sounds/<rest>".
    std::u16string path(stored.GetUnits(), static_cast<size_t>(stored.GetLength()));
    for (char16_t& c : path) {
        if (c == u'\\') {
            c = u'/';
        }
    }
    const std::u16string marker = u"/Sounds/";
    // Tries each "/Sounds/" from the left, as the old program folder may itself lie below a folder
    // of that name. In "/gone/Jux/Sounds/a.wav" the marker is at 9 and the rest is "Sounds/a.wav".
    for (size_t at = path.find(marker); at != std::u16string::npos; at = path.find(marker, at + 1)) {
        const std::u16string rest = path.substr(at + 1);
        CJuxString candidate = programDir + CJuxString(rest.c_str());
        if (FileExists(candidate)) {
            return candidate;
        }
    }
    return stored;
}
