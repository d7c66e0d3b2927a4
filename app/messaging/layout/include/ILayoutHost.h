// What the chat log's layout elements ask of the window that shows them: the
// window itself (device contexts, parent of the smiley windows), settings,
// fonts and text measurement, colours, smileys, pictures and link opening.
// The chat log view answers with the program's services; tests answer with a
// fixed-advance measurer.
//
// GUI thread only.
#pragma once

#include <windows.h>

#include "ChatLogOptions.h"

class CSmileySet;

enum class LayoutFont { Name, Time, Text };

class ILayoutHost {
public:
    virtual HWND GetHostWindow() = 0;
    virtual HINSTANCE GetHostInstance() = 0;
    // A device context of the window for measuring, shared by nested users;
    // every AcquireDC is matched by one GiveBackDC.
    virtual HDC AcquireDC() = 0;
    virtual void GiveBackDC() = 0;
    virtual const ChatLogOptions& GetOptions() = 0;
    virtual HFONT GetFont(LayoutFont font) = 0;
    // Cumulative widths of the first i units (widths[0] = 0 .. widths[n]) of
    // the text in the font; the second unit of a surrogate pair adds nothing.
    // Returns the font's line height.
    virtual int MeasureText(HDC dc, LayoutFont font, const WCHAR* text, int n, int* widths) = 0;
    // Colour-scheme entry 1 to 21.
    virtual COLORREF GetColor(int entry) = 0;
    // The smiley set pictures come from; null or empty keeps smileys as text.
    virtual CSmileySet* GetSmileys() = 0;
    virtual void DrawPicture(int image, HDC dc, const RECT& rect, BYTE alpha) = 0;
    // Opens a web or mail link with the platform's opener.
    virtual void OpenLink(const WCHAR* target) = 0;
    // Height of the visible band of the document.
    virtual int GetViewHeight() = 0;

protected:
    ~ILayoutHost() = default;
};
