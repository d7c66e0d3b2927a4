// A program folder with sound schemes, wave files and a settings store for
// the sounds tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CJuxString.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "mmsystem.h"

CJuxString Utf16(const std::string& text);

// A canonical 44-byte-header wave file, optionally with a chunk of `extra`
// bytes between the format and the data chunks.
std::vector<uint8_t> MakeWav(const WAVEFORMATEX& format, const std::vector<uint8_t>& samples, size_t extra = 0);
std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);

class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program folder as the manager sees it (trailing '/').
    CJuxString ProgramDir() const;
    std::filesystem::path Dir() const { return m_dir; }
    // Sounds/<name>/_sounds.ini with the given lines after the header.
    void MakeScheme(const std::string& name, const std::vector<std::string>& files);
    // Creates the settings store (from the file when it exists).
    void OpenSettings();
    void CloseSettings();
    CSettingsManager* Settings() { return m_settings.get(); }

    Services::CServicesManager m_services;

private:
    std::filesystem::path m_dir;
    std::unique_ptr<CSettingsManager> m_settings;
};
