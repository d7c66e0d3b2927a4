// "_sounds.ini" of a sound scheme: the 10 bytes "[Sounds]" CR LF, then one
// line "name=file" per standard alert, each ended by CR or LF. Names are not
// read: the n-th '=' gives the file of alert n, relative to the scheme folder.
// 8-bit text, each byte one character.
#pragma once

#include <functional>

#include "CJuxString.h"

class CSoundScheme {
public:
    static constexpr int kAlerts = 4;

    // `folder` is the scheme folder with a trailing '/'. Calls `found` with
    // (alert number 1 to 4, full path) as soon as each line is read. Returns
    // how many alerts were read; a failure (missing file, other header,
    // short file, a value not ended by CR or LF, a value that is no plain
    // file name of the folder: ".", ".." or one with '/' or '\\') ends the parse.
    static int Read(const CJuxString& folder, const std::function<void(int, const CJuxString&)>& found);
    static bool FolderHasFile(const CJuxString& folder);
};
