// Wave-file paths as the settings store them. A file inside the program
// folder is stored by its path relative to the folder, so that a copied or
// moved folder keeps its sounds; any other file by its full path.
#pragma once

#include "CJuxString.h"

class SoundPath {
public:
    // `programDir` ends with '/'.
    static CJuxString ToStored(const CJuxString& path, const CJuxString& programDir);
    // The full path of a stored one. A full path into the "Sounds" folder of
    // a program folder, as older versions stored it, is read as it stands;
    // when its file is gone and this folder's "Sounds" has the same file,
    // that one is taken.
    static CJuxString FromStored(const CJuxString& stored, const CJuxString& programDir);
};
