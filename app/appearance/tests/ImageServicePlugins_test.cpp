// Plug-in pictures through the real protocols manager: the picture file is
// read from the folder the plug-in's library was found in.
#include <gtest/gtest.h>

#include <filesystem>

#include <jux/TestScreen.h>

#include "AppearanceTestSupport.h"
#include "CAppearanceManager.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"

using namespace AppearanceTest;

TEST(ImageServicePlugins, PictureOfAFoundPluginIsReadFromItsFolder)
{
    jux::test::UseHeadlessScreen("240x320@96");
    ProgramFolder folder;
    folder.MakeDir("Protos/Alpha");
    std::filesystem::copy_file(TEST_PLUGIN_LIBRARY, folder.Path() + "Protos/Alpha/Alpha.so");
    ASSERT_TRUE(RunCommand("convert -size 4x4 xc:blue PNG32:" + folder.Path() + "Protos/Alpha/status.png"));

    Services::CServicesManager services;
    const CJuxString dir = folder.Dir();
    CProtocolsManager protocols(&services, {}, &dir);
    ASSERT_EQ(protocols.GetProtocolCount(), 1);
    CAppearanceManager manager(&services, &dir);

    // The test plug-in reports the name "protocols_test_alpha" from the folder "Alpha".
    JUX_GUID alpha = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};
    reinterpret_cast<unsigned char*>(&alpha)[0] = 0x37;
    const JUX_GUID unknown = {0x01, 0x02, 0x03, {0, 0, 0, 0, 0, 0, 0, 0}};
    CImageService* service = &manager;
    const int index = service->AddImage(alpha, u"status.png");
    EXPECT_EQ(index, 69);
    EXPECT_EQ(service->AddImage(unknown, u"status.png"), -1);

    Canvas canvas(4, 4, RGB(255, 255, 255));
    EXPECT_EQ(service->DrawImage(static_cast<unsigned>(index), canvas.Dc(), 0, 0, 4, 4, true, 255), 1);
    EXPECT_EQ(canvas.Rgb(2, 2), 0x0000FFu);
    service->ReleaseImage(static_cast<unsigned>(index));
}
