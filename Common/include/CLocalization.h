// Loader of a component's language pack: a shared library exporting
// MUI_GetString, named <folder>/<prefix><Language>.so.
//
// Threads: no lock of its own. ChangeLang unloads the previous pack, so it
// must not run while another thread is inside GetString of the same loader.
#pragma once

#include "CJuxArray.h"
#include "CJuxString.h"
#include "wintypes.h"

class CLocalization {
public:
    using GetStringFunc = bool (*)(int id, CJuxString& out);

    // folder without trailing separator; prefix such as "Jux_".
    CLocalization(const CJuxString& folder, const CJuxString& prefix);
    virtual ~CLocalization();
    CLocalization(const CLocalization&) = delete;
    CLocalization& operator=(const CLocalization&) = delete;

    // Loads the pack of lang; on the first failure falls back to English,
    // then to any pack found. True when a pack was loaded or lang is current.
    bool ChangeLang(const CJuxString& lang);
    bool GetString(int id, CJuxString& out);
    bool GetCurLang(CJuxString& out);

    // Window text (or a dialog control's text) from the pack, or fallback.
    static void SetWindowTextW(CLocalization* loc, HWND wnd, int textId, const WCHAR* fallback);
    static void SetWindowTextW(CLocalization* loc, HWND dlg, int controlId, int textId, const WCHAR* fallback);

    static constexpr char16_t PackExtension[] = u".so";

private:
    bool SetNewLangDll(const CJuxString& path, const CJuxString& lang);
    void ScanLangsDirForLangs(CJuxArray<CJuxString>& out);
    void Unload();

    CJuxString m_basePath;
    CJuxString m_prefix;
    CJuxString m_curLang;
    HMODULE m_module = nullptr;
    GetStringFunc m_getString = nullptr;
    bool m_fallbackTried = false;
};
