// Runs a common dialog with a test script from inside its own loop, finds
// the nested dialogs it opens, and makes temporary folders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <jux/TestScreen.h>

#include "DialogTestSupport.h"

namespace commondlg {

inline constexpr UINT kRunScript = WM_APP + 7;

// Base with a script that runs once the dialog is up; the dialog is
// cancelled afterwards when the script left it open.
template <class Base>
class Scripted : public Base {
public:
    using Base::Base;

    std::function<void(Scripted&)> script;

    void OnInitDialog() override
    {
        Base::OnInitDialog();
        PostMessageW(this->GetHwnd(), kRunScript, 0, 0);
    }
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript) {
            jux::test::RunUntilIdle();
            if (script)
                script(*this);
            if (!m_ended)
                this->EndDialog(IDCANCEL);
            return 1;
        }
        return Base::DialogProc(hwnd, message, wParam, lParam);
    }
    int EndDialog(int code) override
    {
        int ended = Base::EndDialog(code);
        m_ended = m_ended || ended != 0;
        return ended;
    }
    bool Ended() const { return m_ended; }
    HWND Item(int id) const { return GetDlgItem(this->GetHwnd(), id); }
    void Command(int id, int code = 0) { SendMessageW(this->GetHwnd(), WM_COMMAND, MAKEWPARAM(id, code), 0); }

private:
    bool m_ended = false;
};

// The visible top-level window with that caption (a dialog the test opened).
inline HWND TopWindow(const std::u16string& caption)
{
    for (const auto& window : jux::test::ListWindows()) {
        if (!window.parent && window.visible && window.text == caption)
            return window.hwnd;
    }
    return nullptr;
}

// Types text into a dialog's edit and leaves it, as the user does.
inline void TypeInto(HWND dialog, int edit, const char16_t* text)
{
    SetDlgItemTextW(dialog, edit, text);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(edit, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dialog, edit)));
}

inline void SendCommand(HWND dialog, int id, int code = 0)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), 0);
}

// A folder of its own under the temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "commondlg_XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }
    std::u16string Wide() const { return std::u16string(m_path.begin(), m_path.end()); }
    void File(const std::string& name, size_t size) const
    {
        std::ofstream(m_path + name) << std::string(size, 'x');
    }
    void Folder(const std::string& name) const { std::filesystem::create_directories(m_path + name); }

private:
    std::string m_path;
};

// Files and folders of every kind the browser tells apart: hidden ones,
// names that differ in case, a nested folder.
inline void FillSampleFolder(const TempFolder& dir)
{
    dir.File("b.ini", 10);
    dir.File("a.ini", 1025);
    dir.File("Z.ini", 1);
    dir.File("notes.txt", 3);
    dir.File(".secret.ini", 3);
    dir.Folder("sub/deeper");
    dir.Folder("Alpha");
    dir.Folder(".cache");
}

inline std::string Shot(const char* what) { return std::string("commondlg_") + what + "_192dpi.png"; }

}  // namespace commondlg
