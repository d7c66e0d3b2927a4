/*
 * Gives tests a disk fixture and a pixel fixture. ProgramFolder creates a unique temporary
 * directory, its methods resolve relative names against that root, and its destructor deletes the
 * tree. Paths and texts pass between std::string and CJuxString as UTF-8 through Wide and Utf8.
 * Canvas shares one block of pixels between GDI and the test, so what is drawn through its DC can
 * be read straight from memory.
 */
#include "AppearanceTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <jux/Surface.h>

#include "ColorScheme.h"
#include "ColorsFile.h"

namespace AppearanceTest {

std::string Utf8(const CJuxString& text)
{
    // 65001 is the UTF-8 code page. The bytes are copied into the string before the buffer is
    // given back, and a null buffer becomes an empty string.
    unsigned char* bytes = text.GetBuffer(65001);
    std::string result = bytes ? reinterpret_cast<const char*>(bytes) : "";
    text.FreeBuffer(bytes);
    return result;
}

CJuxString Wide(const std::string& text)
{
    return CJuxString(text.c_str(), 65001);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool RunCommand(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

std::string TestProgramDir()
{
    char path[4096] = {};
    // readlink adds no terminator, so the returned length sets the end of the string. On failure
    // the string is empty, find_last_of gives npos, npos + 1 wraps to 0, and the result is empty.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string exe(path, length > 0 ? static_cast<size_t>(length) : 0);
    return exe.substr(0, exe.find_last_of('/') + 1);
}

ProgramFolder::ProgramFolder()
{
    std::string pattern = std::filesystem::temp_directory_path().string() + "/jux-appearance-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = ::mkdtemp(buffer.data());
    m_path = std::string(made ? made : ".") + "/";
    std::filesystem::create_directory_symlink(TestProgramDir() + "Langs", m_path + "Langs");
    MakeDir("Skins");
    MakeDir("Smilies");
}

ProgramFolder::~ProgramFolder()
{
    std::error_code ignored;
    // remove_all deletes the Langs link itself without following it, so the shared language packs
    // survive.
    std::filesystem::remove_all(m_path, ignored);
}

void ProgramFolder::MakeDir(const std::string& relative)
{
    std::filesystem::create_directories(m_path + relative);
}

void ProgramFolder::WriteFileAt(const std::string& relative, const std::string& bytes)
{
    // The parent folder must already exist, because opening a stream creates no directories.
    WriteFile(m_path + relative, bytes);
}

void ProgramFolder::Remove(const std::string& relative)
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path + relative, ignored);
}

void ProgramFolder::AddSkin(const std::string& name, COLORREF first)
{
    MakeDir("Skins/" + name);
    ColorScheme colors = DefaultColorScheme;
    colors.colors[0] = first;
    WriteColorsFile(Wide(m_path + "Skins/" + name + "/icolors.ini"), colors.colors);
}

void ProgramFolder::AddSmileySet(const std::string& name)
{
    MakeDir("Smilies/" + name);
    WriteFile(m_path + "Smilies/" + name + "/_define.ini", "");
}

Canvas::Canvas(int width, int height, COLORREF fill) : m_width(width), m_height(height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, which lets Rgb index a pixel as y * width +
    // x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<uint32_t*>(bits);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    Fill(fill);
}

Canvas::~Canvas()
{
    // GDI cannot properly delete a bitmap that is still selected into a DC, so the old one goes
    // back first.
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
}

void Canvas::Fill(COLORREF color)
{
    // COLORREF keeps red in the low byte while the DIB keeps blue there: RGB(255, 0, 0) is
    // 0x0000FF and becomes 0xFFFF0000.
    const uint32_t pixel = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    for (int i = 0; i < m_width * m_height; ++i)
        m_bits[i] = pixel;
}

bool Canvas::SavePng(const std::string& path) const
{
    jux::Surface surface{m_bits, m_width, m_height, m_width};
    return jux::SaveSurfacePng(surface, path.c_str());
}

}  // namespace AppearanceTest
