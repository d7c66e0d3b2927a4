// What the extended-status picker needs of the Vup plug-in: its accounts by
// key, its image indices and the services manager. The plug-in hands one
// over when it loads (XStatusPicker::SetHost).
#pragma once

#include <memory>

#include "CJuxArray.h"

class IXStatusAccount;
namespace Services {
class CServicesManager;
}

class IXStatusPickerHost {
public:
    // The account with this key (the value a menu callback receives), or
    // null; it stays alive while the caller holds it.
    virtual std::shared_ptr<IXStatusAccount> FindAccount(const void* key) = 0;
    // The plug-in's image-service indices, filled once when the plug-in
    // starts; positions 37 to 72 hold the pictures of the numbers 0 to 35.
    // Null before that.
    virtual const CJuxArray<int>* GetImages() = 0;
    // Null when the plug-in was not given one.
    virtual Services::CServicesManager* GetServices() = 0;

protected:
    ~IXStatusPickerHost() = default;
};
