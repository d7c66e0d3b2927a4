// The image service: skin and plug-in pictures and the skin's background.
#include <algorithm>

#include "CAppearanceManager.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"
#include "SkinImages.h"

int CAppearanceManager::DrawImage(unsigned index, HDC& dc, int left, int top, int right, int bottom, bool alphaBlend,
                                  BYTE alpha)
{
    return m_images.Draw(index, dc, left, top, right, bottom, alphaBlend, alpha);
}

// A findProtocol hook replaces the services lookup completely: its false is final and is not
// followed by a second try.
bool CAppearanceManager::FindProtocol(const JUX_GUID& protocol, CJuxString& name, CJuxString& folder)
{
    if (m_hooks.findProtocol)
        return m_hooks.findProtocol(protocol, name, folder);
    auto* protocols =
        m_services ? static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid)) : nullptr;
    const ProtocolRecord* record = protocols ? protocols->FindProtocol(protocol) : nullptr;
    if (!record)
        return false;
    name = record->name;
    // The plug-in's own folder: where its library was found.
    const CJuxString& library = record->libraryPath;
    int slash = -1;
    for (int i = 0; i < library.GetLength(); ++i) {
        if (library.GetUnits()[i] == u'/' || library.GetUnits()[i] == u'\\')
            slash = i;
    }
    // Keeps the last separator, because the image table joins folder and file name as they are.
    // Protos/abc/abc.so has its last slash at 10, so the first 11 units, Protos/abc/, remain.
    folder = slash >= 0 ? library.Substring(0, slash + 1)
                        : m_programDir + CJuxString(u"Protos/") + name + CJuxString(u"/");
    return true;
}

// The plug-in's name in the key keeps equal file names of two plug-ins apart. The result is the
// index that DrawImage and ReleaseImage take, or -1 for an unknown protocol.
int CAppearanceManager::AddImage(JUX_GUID protocol, const CJuxString& fileName)
{
    CJuxString name;
    CJuxString folder;
    if (!FindProtocol(protocol, name, folder))
        return -1;
    return m_images.Add(name + CJuxString(u"\\") + fileName, folder, fileName);
}

void CAppearanceManager::ReleaseImage(unsigned index)
{
    m_images.Release(index);
}

HBRUSH CAppearanceManager::GetBackgroundBrush(int index)
{
    if (index != 0)
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    return BuildBackgroundBrush();
}

// Builds the brush once and keeps it; the manager owns it, so callers must not delete it. After a
// failure m_background stays null and the next call tries again.
HBRUSH CAppearanceManager::BuildBackgroundBrush()
{
    std::lock_guard<std::mutex> guard(m_brushLock);
    if (m_background)
        return m_background;
    // A square of the larger side covers the whole virtual screen: 3840 by 1080 gives a 3840 by
    // 3840 tile.
    const int side = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    if (side <= 0)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, side, side);
    ReleaseDC(nullptr, screen);
    if (memory && bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Where no picture can be drawn the chat's text still needs a ground.
        RECT all{0, 0, side, side};
        HBRUSH plain = CreateSolidBrush(PlainBackground());
        FillRect(memory, &all, plain);
        DeleteObject(plain);
        m_images.Draw(SkinImage::Background, memory, 0, 0, side, side, false, 255);
        // The bitmap must leave the device context first, since a selected bitmap cannot be
        // deleted.
        SelectObject(memory, old);
        m_background = CreatePatternBrush(bitmap);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    return m_background;
}

COLORREF CAppearanceManager::PlainBackground()
{
    const COLORREF text = GetColorScheme() ? GetColorScheme()->Get(SchemeColor::MessageText) : RGB(0, 0, 0);
    // The weights add up to 1000, so the result stays within 0 to 255. Yellow text (255, 255, 0)
    // gives 225 and a black ground; blue (0, 0, 255) gives 29 and a white one.
    const int luma = (299 * GetRValue(text) + 587 * GetGValue(text) + 114 * GetBValue(text)) / 1000;
    return luma < 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// The caller owns the returned bitmap. Null comes back for an index other than 0, an empty client
// area or a failed GDI call.
HBITMAP CAppearanceManager::CreateBackgroundBitmap(int index, HWND wnd)
{
    if (index != 0)
        return nullptr;
    HBRUSH brush = BuildBackgroundBrush();
    RECT client{};
    if (!brush || !GetClientRect(wnd, &client))
        return nullptr;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!memory || !bitmap) {
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    // With the client area at screen position (100, 50) the brush origin becomes (-100, -50), so
    // the bitmap's first pixel shows the tile's pixel (100, 50).
    POINT corner = {0, 0};
    ClientToScreen(wnd, &corner);
    // Tiles of every window line up with the screen's origin.
    SetBrushOrgEx(memory, -corner.x, -corner.y, nullptr);
    FillRect(memory, &client, brush);
    SelectObject(memory, old);
    DeleteDC(memory);
    return bitmap;
}
