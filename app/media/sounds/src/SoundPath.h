// Wave-file paths as the settings store them: full paths. A copied or moved
// program folder keeps its sounds: a stored path into some program folder's
// "Sounds" whose file is gone is taken from this folder's "Sounds".
#pragma once

#include "CJuxString.h"

class SoundPath {
public:
    // The full path of a stored one; `programDir` ends with '/'. A full path
    // is read as it stands; when its file is gone and this folder's "Sounds"
    // has the same file, that one is taken. A relative path is read from
    // the program folder.
    static CJuxString FromStored(const CJuxString& stored, const CJuxString& programDir);
};
