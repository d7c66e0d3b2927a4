// The services a Vup account works with. The plug-in fills it from the
// services manager it was given; tests put their own network, settings
// store or clock in.
#pragma once

class IVupClock;
class IVupNetwork;
class IVupSettingsStore;
namespace Services {
class CServicesManager;
}

struct VupAccountEnv {
    Services::CServicesManager* services = nullptr;
    IVupNetwork* network = nullptr;          // null: the program's network service
    IVupSettingsStore* settings = nullptr;   // null: the protocols manager's account settings
    IVupClock* clock = nullptr;              // null: real time
};
