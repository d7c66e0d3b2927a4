// The table of pictures behind the image service: indices 0 to 68 name the
// skin's pictures, 69 and up the pictures plug-ins registered. Entries are
// never removed, so an index keeps naming the same file; a picture is
// decoded on its first draw and kept until it is released.
//
// Threads: one lock guards the table and is held while a picture loads and
// draws, so account threads may register, draw and release while the GUI
// thread draws or changes the skin.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <windows.h>

#include "CImage.h"
#include "CJuxString.h"
#include "TextLookup.h"

class CImageTable {
public:
    // programDir ends with a separator.
    explicit CImageTable(const CJuxString& programDir);
    ~CImageTable();
    CImageTable(const CImageTable&) = delete;
    CImageTable& operator=(const CImageTable&) = delete;

    // File name of skin picture `index` (0 to 68), null beyond.
    static const char16_t* SkinFileName(unsigned index);

    // Fills indices 0 to 68 with the skin's file names (once).
    void InitSkinImages();
    // Pictures of indices 0 to 68 load from this skin's folder from now on;
    // the loaded ones are freed.
    void SetSkin(const CJuxString& skin);
    // A skin picture that cannot be loaded, or holds more pixels than
    // MaxSkinPicturePixels, is taken from defaultSkin's folder instead;
    // warn (called outside the table's lock) names each file skipped, once,
    // in the words text finds.
    void SetFallback(const CJuxString& defaultSkin, std::function<void(const CJuxString&)> warn,
                     TextLookup text = {});
    // Twice the screen's pixels.
    static uint64_t MaxSkinPicturePixels();
    void ReleaseSkinImages();
    // Frees every loaded picture.
    void ReleaseAll();

    unsigned GetCount();
    int Draw(unsigned index, HDC& dc, int left, int top, int right, int bottom, bool alphaBlend, BYTE alpha);
    // key: protocol name, '\', file name; folder: the plug-in's folder (with
    // a trailing separator) the file is read from.
    int Add(const CJuxString& key, const CJuxString& folder, const CJuxString& fileName);
    void Release(unsigned index);
    // Reference count of a plug-in picture (0 for skin pictures and beyond).
    int GetReferences(unsigned index);
    bool IsLoaded(unsigned index);

private:
    struct Entry {
        std::unique_ptr<CImage> picture;
        CJuxString name;
        int references = 0;
        CJuxString path;  // plug-in pictures: the full path of the file
    };

    CJuxString PathOf(unsigned index) const;
    // Loads a missing picture; the text to warn with when a skin file was skipped.
    CJuxString LoadLocked(unsigned index);

    std::mutex m_lock;
    std::vector<Entry> m_entries;
    CJuxString m_programDir;
    CJuxString m_skin;
    CJuxString m_defaultSkin;
    std::function<void(const CJuxString&)> m_warn;
    TextLookup m_text;
    std::set<CJuxString> m_warned;  // skin files already named to the user
};
