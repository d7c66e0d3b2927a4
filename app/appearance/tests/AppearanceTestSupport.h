// Shared helpers of the appearance tests: a throw-away program folder with
// the test language packs, files and skins in it, pictures made by
// ImageMagick, and a canvas to check pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "CJuxString.h"

namespace AppearanceTest {

std::string Utf8(const CJuxString& text);
CJuxString Wide(const std::string& text);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Runs a shell command; true when it exits with 0.
bool RunCommand(const std::string& command);
// Folder of the test program, with a trailing '/'.
std::string TestProgramDir();

// A fresh program folder (removed at the end) whose Langs/ is the folder of
// the test language packs.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Path with a trailing '/'.
    const std::string& Path() const { return m_path; }
    CJuxString Dir() const { return Wide(m_path); }
    // Skins/<name>/ with an icolors.ini whose first colour is `first` (the
    // other ones the defaults).
    void AddSkin(const std::string& name, COLORREF first);
    void AddSmileySet(const std::string& name);
    void Remove(const std::string& relative);
    void MakeDir(const std::string& relative);
    void WriteFileAt(const std::string& relative, const std::string& bytes);

private:
    std::string m_path;
};

// A 32-bit top-down DIB selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC& Dc() { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // 0x00RRGGBB of a pixel (alpha dropped).
    uint32_t Rgb(int x, int y) const { return m_bits[y * m_width + x] & 0xFFFFFF; }
    uint32_t* Bits() { return m_bits; }
    void Fill(COLORREF color);
    bool SavePng(const std::string& path) const;

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

}  // namespace AppearanceTest
