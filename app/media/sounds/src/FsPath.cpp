/*
 * Converts a path to UTF-8 with forward slashes; a null conversion buffer gives an empty path.
 */
#include "FsPath.h"

std::string ToFsPath(const CJuxString& path) {
    unsigned char* utf8 = path.GetBuffer(65001);
    std::string out = utf8 ? reinterpret_cast<const char*>(utf8) : "";
    path.FreeBuffer(utf8);
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
    return out;
}
