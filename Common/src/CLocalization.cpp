/*
 * Serves translated texts by number from a language pack, a DLL that exports a lookup function.
 * ChangeLang builds the pack's path and SetNewLangDll swaps it in; GetString then calls into the
 * loaded pack. If the first language asked for can't be loaded, English and then the packs found
 * on disk are tried.
 */
#include "CLocalization.h"

#include <windows.h>

#include "ExportNames.h"

// The base path ends in the file name prefix, so appending a language name and the extension
// completes a pack's path.
CLocalization::CLocalization(const CJuxString& folder, const CJuxString& prefix)
    : m_basePath(folder + CJuxString(u"/") + prefix), m_prefix(prefix)
{
}

CLocalization::~CLocalization()
{
    Unload();
}

void CLocalization::Unload()
{
    if (m_module)
        FreeLibrary(m_module);
    m_module = nullptr;
    // The function pointer leads into the module just freed, so it must be cleared along with it.
    m_getString = nullptr;
}

bool CLocalization::ChangeLang(const CJuxString& lang)
{
    if (lang == m_curLang)
        return true;
    if (SetNewLangDll(m_basePath + lang + CJuxString(PackExtension), lang)) {
        // A successful load also uses up the fallback: if a later change fails, the current pack
        // stays instead of giving way to English.
        m_fallbackTried = true;
        return true;
    }
    if (m_fallbackTried)
        return false;
    m_fallbackTried = true;
    const CJuxString english(u"English");
    if (lang != english && SetNewLangDll(m_basePath + english + CJuxString(PackExtension), english))
        return true;
    CJuxArray<CJuxString> found;
    ScanLangsDirForLangs(found);
    for (int i = 0; i < found.Count(); ++i) {
        if (SetNewLangDll(m_basePath + found[i] + CJuxString(PackExtension), found[i]))
            return true;
    }
    return false;
}

bool CLocalization::SetNewLangDll(const CJuxString& path, const CJuxString& lang)
{
    CJuxString file = path;
    HMODULE module = LoadLibraryW(file);
    if (!module)
        return false;
    auto func = reinterpret_cast<GetStringFunc>(
        reinterpret_cast<void*>(GetProcAddress(module, ExportNames::MUI_GetString)));
    if (!func) {
        FreeLibrary(module);
        return false;
    }
    // The old pack is released only once the new one has loaded and has the export, so a failed
    // change leaves the current texts usable.
    Unload();
    m_module = module;
    m_getString = func;
    m_curLang = lang;
    return true;
}

void CLocalization::ScanLangsDirForLangs(CJuxArray<CJuxString>& out)
{
    out.RemoveAll();
    CJuxString pattern = m_basePath + CJuxString(u"*") + CJuxString(PackExtension);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE || !find)
        return;
    const int extension = CJuxString(PackExtension).GetLength();
    do {
        CJuxString name(data.cFileName);
        // What remains between prefix and extension is the language name: 14 characters with a
        // prefix of 4 and an extension of 4 leave 6.
        int langLength = name.GetLength() - m_prefix.GetLength() - extension;
        if (langLength > 0)
            out.Append(name.Substring(m_prefix.GetLength(), langLength));
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

bool CLocalization::GetString(int id, CJuxString& out)
{
    if (!m_getString)
        return false;
    return m_getString(id, out);
}

bool CLocalization::GetCurLang(CJuxString& out)
{
    if (!m_module)
        return false;
    out = m_curLang;
    return true;
}

void CLocalization::SetWindowTextW(CLocalization* loc, HWND wnd, int textId, const WCHAR* fallback)
{
    CJuxString text;
    // The fallback text covers both a missing localization object and a text the pack doesn't
    // supply.
    if (loc && loc->GetString(textId, text))
        ::SetWindowTextW(wnd, text);
    else
        ::SetWindowTextW(wnd, fallback);
}

void CLocalization::SetWindowTextW(CLocalization* loc, HWND dlg, int controlId, int textId, const WCHAR* fallback)
{
    SetWindowTextW(loc, ::GetDlgItem(dlg, controlId), textId, fallback);
}
