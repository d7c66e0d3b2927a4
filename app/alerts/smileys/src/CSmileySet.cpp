/*
 * Loads a smiley folder on one background thread and renders its frames on another. Load pairs
 * line k of _define.ini with the k-th GIF in path order and decodes it; Render waits for the
 * loader to end, then composes the frames. The array itself has no lock, so readers must pass
 * WaitLoaded before touching it. After that its contents stay fixed until the destructor, which
 * raises m_stop, joins both threads and deletes the smileys.
 */
#include "CSmileySet.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "AppDir.h"
#include "SmileyDefineParser.h"

namespace {

// Whole file, or false when it cannot be opened or read.
bool ReadWholeFile(const CJuxString& path, std::vector<uint8_t>& out)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    uint8_t chunk[4096];
    bool ok = true;
    for (;;) {
        // A successful read of 0 bytes marks the end of the file; a failed read may leave part of
        // the file in out.
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        out.insert(out.end(), chunk, chunk + got);
    }
    CloseHandle(file);
    return ok;
}

// Up to `limit` files matching the pattern, in the order the search gives.
std::vector<CJuxString> FindGifs(const CJuxString& folder, size_t limit)
{
    std::vector<CJuxString> found;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(folder + CJuxString(u"*.gif"), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    // The limit is tested after a file is added, so it must be at least 1; Load returns early for
    // a set without smileys.
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            found.push_back(folder + CJuxString(data.cFileName));
    } while (found.size() < limit && FindNextFileW(search, &data));
    FindClose(search);
    return found;
}

}  // namespace

CSmileySet::CSmileySet() : CJuxArray<CSmiley*>(10) {}

CSmileySet::CSmileySet(const CJuxString& folder, const CJuxString* programDir,
                       std::function<void(const CJuxString&)> warn, const TextLookup& text)
    : CJuxArray<CSmiley*>(10), m_loaded(false), m_folder(folder), m_programDir(programDir ? *programDir : GetAppDir()),
      m_warn(std::move(warn)),
      m_refusedHead(LookUpText(text, 241, u"Smiley pictures too large for this screen were skipped (smiley set ")),
      m_refusedTail(LookUpText(text, 242, u"): "))
{
    // Started in the body, once the members are initialised. The loader comes first because the
    // renderer reads m_loader to wait on it.
    m_loader = CreateThread(nullptr, 0, LoaderThread, this, 0, nullptr);
    if (m_loader)
        SetThreadPriority(m_loader, THREAD_PRIORITY_LOWEST);
    else
        m_loaded.store(true);
    m_renderer = CreateThread(nullptr, 0, RendererThread, this, 0, nullptr);
    // Without a renderer thread the frames are still made, by the first getter call on a smiley.
    if (m_renderer)
        SetThreadPriority(m_renderer, THREAD_PRIORITY_LOWEST);
}

CSmileySet::~CSmileySet()
{
    // Must precede the waits. The threads test the flag between smileys, so a picture already
    // being decoded or rendered is finished first.
    m_stop.store(true);
    for (HANDLE thread : {m_loader, m_renderer}) {
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
    }
    DeleteSmileys();
}

long long CSmileySet::MaxPicturePixels()
{
    // The cast makes the product 64-bit. A 1920 x 1080 screen gives 2,073,600 pixels and a budget
    // of 8,294,400.
    const long long screen =
        static_cast<long long>(GetSystemMetrics(SM_CXSCREEN)) * GetSystemMetrics(SM_CYSCREEN);
    return screen > 0 ? 4 * screen : kGifMaxPixels;
}

bool CSmileySet::IsLoaded() const
{
    return m_loaded.load();
}

bool CSmileySet::Stopping() const
{
    return m_stop.load();
}

// Not to be called from the warn callback: that runs on the loader thread before m_loaded is set,
// so the thread would wait for itself.
void CSmileySet::WaitLoaded()
{
    if (IsLoaded() || !m_loader)
        return;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    WaitForSingleObject(m_loader, INFINITE);
    SetCursor(previous);
}

void CSmileySet::WaitRendered()
{
    WaitLoaded();
    if (m_renderer)
        WaitForSingleObject(m_renderer, INFINITE);
}

DWORD CSmileySet::LoaderThread(LPVOID self)
{
    static_cast<CSmileySet*>(self)->Load();
    return 0;
}

DWORD CSmileySet::RendererThread(LPVOID self)
{
    static_cast<CSmileySet*>(self)->Render();
    return 0;
}

void CSmileySet::DeleteSmileys()
{
    // The array holds plain pointers, so removing an element does not free its smiley.
    for (CSmiley* smiley : *this)
        delete smiley;
    RemoveAll();
}

void CSmileySet::Load()
{
    DeleteSmileys();
    const CJuxString folder = m_programDir + CJuxString(u"Smilies\\") + m_folder + CJuxString(u"\\");

    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(folder + CJuxString(u"_define.ini"), bytes) || bytes.empty()) {
        m_loaded.store(true);
        return;
    }
    for (const std::vector<CJuxString>& codes : ParseSmileyDefine(bytes.data(), bytes.size())) {
        CSmiley* smiley = new CSmiley;
        for (const CJuxString& code : codes)
            smiley->AddCode(code);
        Append(smiley);
    }
    // An empty definition: WaitLoaded still returns once this thread ends.
    if (Count() == 0)
        return;

    std::vector<CJuxString> paths = FindGifs(folder, static_cast<size_t>(Count()));
    if (paths.empty()) {
        DeleteSmileys();
        m_loaded.store(true);
        return;
    }
    // The search order is up to the file system; sorting makes the pairing of lines and pictures
    // depend on the names.
    std::sort(paths.begin(), paths.end());
    const int kept = static_cast<int>(paths.size());
    // Lines beyond the last picture lose their smiley. With 3 lines and 2 pictures, kept is 2,
    // smiley 2 is deleted and one element is removed.
    for (int i = kept; i < Count(); ++i)
        delete At(i);
    if (Count() > kept)
        Remove(kept, Count() - kept);
    Compress();

    const long long budget = MaxPicturePixels();
    CJuxString refused;
    for (int k = 0; k < kept && !Stopping(); ++k) {
        const CJuxString& path = paths[static_cast<size_t>(k)];
        // A refused smiley keeps its place with 0 frames, so the following lines stay paired with
        // their own pictures.
        if (!At(k)->LoadGif(path, budget)) {
            // Cuts the folder prefix off the path, leaving a list such as "b.gif, d.gif".
            refused += CJuxString(refused.GetLength() ? u", " : u"") +
                       path.Substring(folder.GetLength(), path.GetLength() - folder.GetLength());
        }
    }
    if (refused.GetLength() && m_warn) {
        m_warn(m_refusedHead + m_folder + m_refusedTail + refused);
    }
    // Set after the warning, so whoever sees the set loaded knows that warn has returned.
    m_loaded.store(true);
}

void CSmileySet::Render()
{
    // Waits on the thread rather than the flag, as some paths through Load end without setting it.
    if (!IsLoaded() && m_loader)
        WaitForSingleObject(m_loader, INFINITE);
    for (int i = 0; i < Count() && !Stopping(); ++i)
        At(i)->RenderFrames();
}
