// Registers the standard control classes when the library loads.
namespace jux::controls {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();

namespace {

struct Registration {
    Registration() {
        RegisterButtonClass();
        RegisterStaticClass();
        RegisterEditClass();
        RegisterListBoxClass();
        RegisterComboBoxClass();
        RegisterScrollBarClass();
    }
} g_registration;

}  // namespace
}  // namespace jux::controls
