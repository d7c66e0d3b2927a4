// A smiley set: the smileys of one folder Smilies/<set>/ beside the program,
// loaded by a loader thread and rendered by a second, low-priority thread so
// that nobody waits for them at start-up. Readers call WaitLoaded first.
//
// The set owns its smileys; destroying it asks both threads to stop at their
// next smiley and waits for them.
#pragma once

#include <atomic>
#include <functional>

#include <windows.h>

#include "CJuxArray.h"
#include "CJuxString.h"
#include "CSmiley.h"
#include "TextLookup.h"

class CSmileySet : public CJuxArray<CSmiley*> {
public:
    // An empty set, already loaded (text smileys, missing sets).
    CSmileySet();
    // Starts loading <programDir>Smilies/<folder>/ and returns at once.
    // programDir defaults to GetAppDir() and ends with a separator. A
    // picture that would cost more than MaxPicturePixels is refused before
    // it is decoded (its smiley keeps no frames); warn, on the loader
    // thread, names the files refused, once per set, in the words text
    // finds (looked up here, on the caller's thread).
    explicit CSmileySet(const CJuxString& folder, const CJuxString* programDir = nullptr,
                        std::function<void(const CJuxString&)> warn = {}, const TextLookup& text = {});

    // What one smiley picture may cost, all frames, in pixels: four screens.
    static long long MaxPicturePixels();
    ~CSmileySet() override;
    CSmileySet(const CSmileySet&) = delete;
    CSmileySet& operator=(const CSmileySet&) = delete;

    // Returns once the loader has finished, showing the wait cursor meanwhile.
    void WaitLoaded();
    bool IsLoaded() const;
    // Waits for the renderer too (tests and the smiley picker).
    void WaitRendered();

    const CJuxString& GetFolder() const { return m_folder; }

private:
    static DWORD LoaderThread(LPVOID self);
    static DWORD RendererThread(LPVOID self);
    void Load();
    void Render();
    void DeleteSmileys();
    bool Stopping() const;

    std::atomic<bool> m_loaded{true};
    std::atomic<bool> m_stop{false};
    HANDLE m_loader = nullptr;
    HANDLE m_renderer = nullptr;
    CJuxString m_folder;
    CJuxString m_programDir;
    std::function<void(const CJuxString&)> m_warn;
    CJuxString m_refusedHead;  // the warning's words before the set's name
    CJuxString m_refusedTail;  // and between the name and the files
};
