// Doubles of the account, the plug-in and the image service for the picker
// tests, and a way to drive the modal picker from inside its message loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CImageService.h"
#include "CServicesManager.h"
#include "CXStatusDialog.h"
#include "IXStatusAccount.h"
#include "IXStatusPickerHost.h"
#include "XStatusList.h"

namespace XStatusTest {

// The account side as the engine will provide it, with a log of the calls.
class FakeAccount : public IXStatusAccount {
public:
    int number = 0;
    XStatusList list;
    std::vector<int> setNumbers;
    std::vector<unsigned> setRows;

    int GetXStatus() override { return number; }
    void GetXStatusList(XStatusList& out) override { out = list; }
    bool SetXStatusText(unsigned row, const CJuxString& name, const CJuxString& description) override {
        setRows.push_back(row);
        return list.SetText(row, name, description);
    }
    void SetXStatus(int value) override {
        setNumbers.push_back(value);
        number = value;
    }
};

// Paints each picture index as a square of its own colour and remembers what
// each paint drew, in order.
class FakeImageService : public CImageService {
public:
    FakeImageService();
    ~FakeImageService();
    FakeImageService(const FakeImageService&) = delete;
    FakeImageService& operator=(const FakeImageService&) = delete;

    static COLORREF ColorOf(unsigned index);
    static constexpr COLORREF Background = RGB(226, 236, 250);

    struct Drawn {
        unsigned index;
        RECT rect;
    };
    std::vector<Drawn> drawn;

    int DrawImage(unsigned index, HDC& dc, int left, int top, int right, int bottom, bool alphaBlend,
                  BYTE alpha) override;
    int AddImage(JUX_GUID, const CJuxString&) override { return -1; }
    void ReleaseImage(unsigned) override {}
    HBRUSH GetBackgroundBrush(int index) override;
    HBITMAP CreateBackgroundBitmap(int, HWND) override { return nullptr; }

private:
    HBRUSH m_background;
};

class FakeHost : public IXStatusPickerHost {
public:
    std::map<const void*, IXStatusAccount*> accounts;
    CJuxArray<int> images{10};
    Services::CServicesManager* services = nullptr;

    // The test owns the accounts: the references own nothing.
    std::shared_ptr<IXStatusAccount> FindAccount(const void* key) override {
        auto it = accounts.find(key);
        return it == accounts.end() ? nullptr : std::shared_ptr<IXStatusAccount>(std::shared_ptr<void>(), it->second);
    }
    const CJuxArray<int>* GetImages() override { return &images; }
    Services::CServicesManager* GetServices() override { return services; }
};

// What a script sees of the open picker.
struct Picker {
    HWND dialog = nullptr;
    CXStatusDialog* object = nullptr;
    HWND grid = nullptr;

    std::u16string Text(int id) const;
    bool Enabled(int id) const;
    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    std::u16string SoftKey(int index) const;
};

// Calls OnXStatusMenuItem(key) and runs `script` inside the picker's message
// loop once it is open. False when no picker opened.
bool RunPicker(const void* key, const std::function<void(Picker&)>& script);
// The same with another way of opening it.
bool RunPicker(const std::function<void()>& open, const std::function<void(Picker&)>& script);

}  // namespace XStatusTest
