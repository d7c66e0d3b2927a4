/*
 * Reads a scheme's "_sounds.ini" into memory and scans it once, handing each full path to the
 * caller's callback as it is found. Paths reported before a bad line stay reported, so the
 * returned count tells the caller whether the scheme was complete.
 */
#include "CSoundScheme.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FsPath.h"

namespace {

constexpr long kMaxFileSize = 64 * 1024;

bool ReadFile(const CJuxString& path, std::vector<unsigned char>* data) {
    FILE* file = std::fopen(ToFsPath(path).c_str(), "rb");
    if (!file) {
        return false;
    }
    // The buffer starts at the limit and shrinks to the bytes read. Anything past 64 KiB is
    // ignored, and a value cut off there counts as not ended.
    data->resize(kMaxFileSize);
    data->resize(std::fread(data->data(), 1, data->size(), file));
    std::fclose(file);
    return true;
}

// A plain file name (or none): no folder part, not "." or "..", no NUL.
bool IsFileName(const std::u16string& name) {
    return name != u"." && name != u".." &&
           name.find_first_of(std::u16string(u"/\\\0", 3)) == std::u16string::npos;
}

}  // namespace

bool CSoundScheme::FolderHasFile(const CJuxString& folder) {
    FILE* file = std::fopen(ToFsPath(folder + CJuxString(u"_sounds.ini")).c_str(), "rb");
    if (file) {
        std::fclose(file);
    }
    return file != nullptr;
}

int CSoundScheme::Read(const CJuxString& folder, const std::function<void(int, const CJuxString&)>& found) {
    std::vector<unsigned char> data;
    if (!ReadFile(folder + CJuxString(u"_sounds.ini"), &data) || data.size() < 10 ||
        std::memcmp(data.data(), "[Sounds]\r\n", 10) != 0) {
        return 0;
    }
    size_t pos = 10;
    int alert = 0;
    while (alert < kAlerts) {
        while (pos < data.size() && data[pos] != '=') {
            ++pos;
        }
        if (pos >= data.size()) {
            break;
        }
        // For "[Sounds]", CR LF, "1=a.wav", CR, the '=' is at 11, start becomes 12 and the scan
        // stops at the CR at 17, giving "a.wav".
        const size_t start = ++pos;
        while (pos < data.size() && data[pos] != '\r' && data[pos] != '\n') {
            ++pos;
        }
        if (pos >= data.size()) {
            break;  // the value is not ended
        }
        // Each byte is one character (Latin-1).
        std::u16string name;
        for (size_t i = start; i < pos; ++i) {
            name.push_back(static_cast<char16_t>(data[i]));
        }
        if (!IsFileName(name)) {
            break;  // would reach outside the scheme's folder
        }
        ++alert;
        found(alert, folder + CJuxString(name.c_str()));
    }
    return alert;
}
