#include "VupPagesModule.h"

namespace VupPagesModule {

void RegisterPages() {}

void UnregisterPages() {}

}  // namespace VupPagesModule
