/*
 * Small path helpers without shared state: conversion for the C library, a check on single folder
 * names, and an existence test.
 */
#include "AppearancePaths.h"

#include <windows.h>

namespace AppearancePaths {

std::string ToFsPath(const CJuxString& path)
{
    // The converted text is copied before FreeBuffer takes the buffer back; a null buffer gives an
    // empty path.
    unsigned char* bytes = path.GetBuffer(65001);
    std::string result = bytes ? reinterpret_cast<const char*>(bytes) : "";
    path.FreeBuffer(bytes);
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    return result;
}

bool IsPlainName(const CJuxString& name)
{
    if (name.GetLength() == 0 || name == u"." || name == u"..")
        return false;
    const WCHAR* units = name.GetUnits();
    for (int i = 0; i < name.GetLength(); ++i) {
        // A zero unit would cut the path short in calls that read up to the terminator.
        if (units[i] == u'/' || units[i] == u'\\' || units[i] == 0)
            return false;
    }
    return true;
}

bool FileExists(const CJuxString& path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE || !find)
        return false;
    FindClose(find);
    return true;
}

}  // namespace AppearancePaths
