// The image service: skin and plug-in pictures by index, drawing with and
// without alpha, and the skin's background brush and bitmaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <jux/TestScreen.h>

#include "AppearanceTestSupport.h"
#include "CAppearanceManager.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"
#include "SkinImages.h"

using namespace AppearanceTest;

namespace {

const JUX_GUID AlphaGuid = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};
const JUX_GUID UnknownGuid = {0x01, 0x02, 0x03, {0, 0, 0, 0, 0, 0, 0, 0}};

// Channels of two 0x00RRGGBB colours differ by at most one.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
            return false;
    }
    return true;
}

class ImageServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        jux::test::UseHeadlessScreen("240x320@96");
        m_folder.AddSkin("Jux PDA skin", 0);
        m_folder.AddSkin("Night", 0);
        m_folder.MakeDir("Protos/Alpha");
    }

    std::unique_ptr<CAppearanceManager> Make()
    {
        AppearanceManagerHooks hooks;
        const std::string protos = m_folder.Path() + "Protos/";
        hooks.findProtocol = [protos](const JUX_GUID& guid, CJuxString& name, CJuxString& folder) {
            if (guid != AlphaGuid)
                return false;
            name = u"Alpha";
            folder = Wide(protos + "Alpha/");
            return true;
        };
        const CJuxString dir = m_folder.Dir();
        return std::make_unique<CAppearanceManager>(&m_services, &dir, hooks);
    }

    // A picture made by ImageMagick from the drawing arguments.
    void Picture(const std::string& relative, const std::string& arguments)
    {
        ASSERT_TRUE(RunCommand("convert " + arguments + " PNG32:'" + m_folder.Path() + relative + "'")) << relative;
    }

    ProgramFolder m_folder;
    Services::CServicesManager m_services;
};

}  // namespace

TEST_F(ImageServiceTest, PluginPictureIsRegisteredOnceAndDrawnWithItsAlpha)
{
    // Left half red at alpha 128, right half opaque blue.
    Picture("Protos/Alpha/status.png", "-size 4x4 xc:'rgba(255,0,0,0.50196)' -fill blue -draw 'rectangle 2,0 3,3'");
    auto manager = Make();
    CImageService* service = static_cast<CImageService*>(m_services.GetClient(AppearanceGuid));
    ASSERT_EQ(service, manager.get());

    EXPECT_EQ(service->AddImage(AlphaGuid, u"status.png"), 69);
    EXPECT_EQ(service->AddImage(AlphaGuid, u"status.png"), 69);
    EXPECT_EQ(service->AddImage(AlphaGuid, u"other.png"), 70);
    EXPECT_EQ(service->AddImage(UnknownGuid, u"status.png"), -1);
    EXPECT_EQ(manager->GetImageTable().GetReferences(69), 2);

    Canvas canvas(16, 8, RGB(255, 255, 255));
    EXPECT_EQ(service->DrawImage(69, canvas.Dc(), 0, 0, 8, 8, true, 255), 1);
    EXPECT_TRUE(Near(canvas.Rgb(1, 1), 0xFF7F7F)) << std::hex << canvas.Rgb(1, 1);
    EXPECT_EQ(canvas.Rgb(6, 6), 0x0000FFu);
    // Constant alpha 128 on top of the picture's own.
    EXPECT_EQ(service->DrawImage(69, canvas.Dc(), 8, 0, 16, 8, true, 128), 1);
    EXPECT_TRUE(Near(canvas.Rgb(14, 6), 0x7F7FFF)) << std::hex << canvas.Rgb(14, 6);

    // A missing file draws nothing and still reports the index as known.
    canvas.Fill(RGB(255, 255, 255));
    EXPECT_EQ(service->DrawImage(70, canvas.Dc(), 0, 0, 8, 8, true, 255), 1);
    EXPECT_EQ(canvas.Rgb(1, 1), 0xFFFFFFu);
    EXPECT_EQ(service->DrawImage(SkinImage::NoImage, canvas.Dc(), 0, 0, 8, 8, true, 255), 0);
    EXPECT_EQ(service->DrawImage(71, canvas.Dc(), 0, 0, 8, 8, true, 255), 0);

    // One release keeps the picture; the second frees it, and it loads again.
    service->ReleaseImage(69);
    EXPECT_TRUE(manager->GetImageTable().IsLoaded(69));
    service->ReleaseImage(69);
    EXPECT_FALSE(manager->GetImageTable().IsLoaded(69));
    EXPECT_EQ(service->DrawImage(69, canvas.Dc(), 0, 0, 8, 8, true, 255), 1);
    EXPECT_EQ(canvas.Rgb(6, 6), 0x0000FFu);
    // The entry stays: the same file gets the same index again.
    EXPECT_EQ(service->AddImage(AlphaGuid, u"status.png"), 69);
    service->ReleaseImage(500);  // beyond the table: nothing
}

TEST_F(ImageServiceTest, WithoutAlphaBlendThePictureTilesAndWithItItStretches)
{
    // 2 x 2: red, green / blue, white.
    Picture("Protos/Alpha/check.png",
            "-size 2x2 xc:red -fill lime -draw 'point 1,0' -fill blue -draw 'point 0,1' -fill white -draw 'point 1,1'");
    auto manager = Make();
    const int index = manager->AddImage(AlphaGuid, u"check.png");

    Canvas canvas(8, 8, RGB(0, 0, 0));
    manager->DrawImage(index, canvas.Dc(), 1, 1, 6, 6, false, 255);
    EXPECT_EQ(canvas.Rgb(0, 0), 0x000000u) << "outside the rectangle";
    // Tiles start at the brush origin (0, 0), not at the rectangle.
    EXPECT_EQ(canvas.Rgb(1, 1), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(2, 2), 0xFF0000u);
    EXPECT_EQ(canvas.Rgb(4, 5), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(5, 4), 0x00FF00u);
    EXPECT_EQ(canvas.Rgb(6, 6), 0x000000u);

    canvas.Fill(RGB(0, 0, 0));
    manager->DrawImage(index, canvas.Dc(), 0, 0, 8, 8, true, 255);
    EXPECT_EQ(canvas.Rgb(3, 3), 0xFF0000u);
    EXPECT_EQ(canvas.Rgb(4, 3), 0x00FF00u);
    EXPECT_EQ(canvas.Rgb(3, 4), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(7, 7), 0xFFFFFFu);
}

TEST_F(ImageServiceTest, SkinChangeReloadsSkinPicturesButKeepsTheBackgroundBrush)
{
    Picture("Skins/Jux PDA skin/jux_status_online.png", "-size 4x4 xc:red");
    Picture("Skins/Night/jux_status_online.png", "-size 4x4 xc:lime");
    // Background tiles 2 x 1: red then blue; the night skin's is black.
    Picture("Skins/Jux PDA skin/jux_mw_background.png", "-size 2x1 xc:red -fill blue -draw 'point 1,0'");
    Picture("Skins/Night/jux_mw_background.png", "-size 2x1 xc:black");
    auto manager = Make();

    Canvas canvas(4, 4, RGB(0, 0, 0));
    manager->DrawImage(SkinImage::StatusOnline, canvas.Dc(), 0, 0, 4, 4, true, 255);
    EXPECT_EQ(canvas.Rgb(2, 2), 0xFF0000u);
    HBRUSH brush = manager->GetBackgroundBrush(0);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(manager->GetBackgroundBrush(0), brush);

    AppearanceSettings s = manager->GetSettings();
    s.skin = u"Night";
    manager->ApplySettings(s);
    manager->DrawImage(SkinImage::StatusOnline, canvas.Dc(), 0, 0, 4, 4, true, 255);
    EXPECT_EQ(canvas.Rgb(2, 2), 0x00FF00u);

    // A skin picture released loads again on its next draw.
    manager->ReleaseImage(SkinImage::StatusOnline);
    EXPECT_FALSE(manager->GetImageTable().IsLoaded(SkinImage::StatusOnline));
    manager->DrawImage(SkinImage::StatusOnline, canvas.Dc(), 0, 0, 4, 4, true, 255);
    EXPECT_TRUE(manager->GetImageTable().IsLoaded(SkinImage::StatusOnline));

    RECT all = {0, 0, 4, 4};
    FillRect(canvas.Dc(), &all, manager->GetBackgroundBrush(0));
    EXPECT_EQ(manager->GetBackgroundBrush(0), brush);
    EXPECT_EQ(canvas.Rgb(0, 0), 0xFF0000u) << "the first skin's background";
    EXPECT_EQ(canvas.Rgb(1, 0), 0x0000FFu);
}

TEST_F(ImageServiceTest, BackgroundBitmapsLineUpWithTheScreen)
{
    Picture("Skins/Jux PDA skin/jux_mw_background.png", "-size 2x1 xc:red -fill blue -draw 'point 1,0'");
    auto manager = Make();
    EXPECT_EQ(manager->GetBackgroundBrush(1), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(manager->GetBackgroundBrush(-1), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"AppearanceTestBackground";
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 11, 20, 30, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(manager->CreateBackgroundBitmap(1, window), nullptr);

    HBITMAP bitmap = manager->CreateBackgroundBitmap(0, window);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_TRUE(GetObjectW(bitmap, sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, 30);
    EXPECT_EQ(info.bmHeight, 10);
    Canvas canvas(30, 10, RGB(0, 0, 0));
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(canvas.Dc(), 0, 0, 30, 10, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    // The window's left edge is at the odd screen column 11: the blue tile.
    EXPECT_EQ(canvas.Rgb(0, 0), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(1, 5), 0xFF0000u);
    DestroyWindow(window);
}

// A skin picture that does not load (damaged, or far larger than the
// screen) is drawn from the default skin instead, and each such file is
// named to the user once.
TEST_F(ImageServiceTest, UnloadableSkinPicturesFallBackToTheDefaultSkinWithOneNotice)
{
    Picture("Skins/Jux PDA skin/jux_status_online.png", "-size 4x4 xc:red");
    Picture("Skins/Jux PDA skin/jux_mw_background.png", "-size 2x1 xc:blue");
    WriteFile(m_folder.Path() + "Skins/Night/jux_status_online.png", "\x89PNG\r\n\x1a\n damaged");
    Picture("Skins/Night/jux_mw_background.png", "-size 1000x1000 xc:black");  // a screen is 240 x 320
    std::vector<std::string> notices;
    AppearanceManagerHooks hooks;
    hooks.notifyWarning = [&](const CJuxString& text) { notices.push_back(Utf8(text)); };
    const CJuxString dir = m_folder.Dir();
    CAppearanceManager manager(&m_services, &dir, hooks);
    AppearanceSettings s = manager.GetSettings();
    s.skin = u"Night";
    manager.ApplySettings(s);

    Canvas canvas(4, 4, RGB(0, 0, 0));
    for (int round = 0; round < 2; ++round) {
        manager.DrawImage(SkinImage::StatusOnline, canvas.Dc(), 0, 0, 4, 4, true, 255);
        EXPECT_EQ(canvas.Rgb(2, 2), 0xFF0000u);
        manager.DrawImage(SkinImage::Background, canvas.Dc(), 0, 0, 4, 4, false, 255);
        EXPECT_EQ(canvas.Rgb(1, 1), 0x0000FFu);
        manager.ReleaseImage(SkinImage::StatusOnline);
    }
    ASSERT_EQ(notices.size(), 2u) << ::testing::PrintToString(notices);
    EXPECT_NE(notices[0].find("Night/jux_status_online.png"), std::string::npos) << notices[0];
    EXPECT_NE(notices[1].find("Night/jux_mw_background.png"), std::string::npos) << notices[1];
}
