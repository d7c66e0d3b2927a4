/*
 * Reads and writes a skin's colour file and tests for the files that mark skin and smiley folders.
 * The reader goes byte by byte: it compares the header, then 21 times skips to the next equals
 * sign and parses the six bytes after it. Skin and set names are checked before they are joined to
 * a path.
 */
#include "ColorsFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "AppDir.h"
#include "AppearancePaths.h"
#include "jux/AtomicFile.h"

namespace {

constexpr char Header[] = "[SorvelColors]\r\n";
// sizeof counts the closing zero, which is not part of the file.
constexpr size_t HeaderLength = sizeof(Header) - 1;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

int HexDigit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Leading hexadecimal digits of the six bytes, as "%06X" reads them; false
// when the group starts with none.
bool ParseHex6(const unsigned char group[6], COLORREF* value)
{
    int i = 0;
    while (i < 6 && (group[i] == ' ' || group[i] == '\t'))
        ++i;
    COLORREF result = 0;
    int digits = 0;
    // Stops at the first byte that is no digit: a group of space, "1F0", CR and LF gives 0x1F0.
    for (; i < 6; ++i, ++digits) {
        int d = HexDigit(group[i]);
        if (d < 0)
            break;
        result = result * 16 + static_cast<COLORREF>(d);
    }
    if (digits == 0)
        return false;
    *value = result;
    return true;
}

}  // namespace

bool ReadColorsFile(const WCHAR* path, COLORREF colors[21])
{
    if (!path || !colors)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(AppearancePaths::ToFsPath(path).c_str(), "rb"));
    if (!file)
        return false;
    for (size_t i = 0; i < HeaderLength; ++i) {
        // fgetc gives 0 to 255 or EOF, hence the unsigned comparison; a file shorter than the
        // header fails here too.
        if (std::fgetc(file.get()) != static_cast<unsigned char>(Header[i]))
            return false;
    }
    for (int entry = 0; entry < 21; ++entry) {
        int c;
        // Whatever precedes the equals sign is dropped, so a first line "7=00FF00" still fills
        // index 0.
        while ((c = std::fgetc(file.get())) != '=') {
            if (c == EOF)
                return false;
        }
        unsigned char group[6];
        for (unsigned char& byte : group) {
            c = std::fgetc(file.get());
            if (c == EOF)
                return false;
            byte = static_cast<unsigned char>(c);
        }
        // A group without digits leaves the caller's colour at this index as it was, and reading
        // goes on.
        ParseHex6(group, &colors[entry]);
    }
    return true;
}

bool WriteColorsFile(const WCHAR* path, const COLORREF colors[21])
{
    if (!path || !colors)
        return false;
    std::string text(Header, HeaderLength);
    for (int entry = 0; entry < 21; ++entry) {
        char line[32];
        // Index 0 with the value 0xFF becomes "1=0000FF".
        std::snprintf(line, sizeof(line), entry < 20 ? "%d=%06X\r\n" : "%d=%06X", entry + 1,
                      static_cast<unsigned>(colors[entry]));
        text += line;
    }
    return jux::ReplaceFileContents(AppearancePaths::ToFsPath(path), text.data(), text.size(), 0600);
}

bool ReadSkinColors(const CJuxString& programDir, const WCHAR* skin, COLORREF colors[21])
{
    // The name becomes a folder in the path, so one that the check refuses must stop here, before
    // anything is opened.
    if (!skin || !AppearancePaths::IsPlainName(CJuxString(skin)))
        return false;
    CJuxString path = programDir + CJuxString(u"Skins/") + CJuxString(skin) + CJuxString(u"/icolors.ini");
    return ReadColorsFile(path, colors);
}

bool ReadSkinColors(const WCHAR* skin, COLORREF colors[21])
{
    return ReadSkinColors(GetAppDir(), skin, colors);
}

bool SkinFolderHasColors(const CJuxString& folder)
{
    return AppearancePaths::FileExists(folder + CJuxString(u"/icolors.ini"));
}

bool SmileyFolderHasDefine(const CJuxString& programDir, const CJuxString& set)
{
    if (!AppearancePaths::IsPlainName(set))
        return false;
    return AppearancePaths::FileExists(programDir + CJuxString(u"Smilies/") + set + CJuxString(u"/_define.ini"));
}
