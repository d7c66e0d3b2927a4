// Where the packet classes get the plug-in's localised texts. The plug-in
// hands its language-pack loader over an implementation of this at load time;
// without one the built-in English texts are used.
#pragma once

#include "CJuxString.h"

class IVupTextSource {
public:
    // The text of an id; false when the pack has none.
    virtual bool GetString(int id, CJuxString& out) = 0;

protected:
    ~IVupTextSource() = default;
};
