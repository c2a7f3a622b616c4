// How the stand-in reaches the module: only through its two exported
// records, as a simulator does. On Linux the module is linked in; on Windows
// it is gauges.dll beside the program, loaded on first use.
#pragma once

#include "host/panel.h"

namespace sim {

// Throw std::runtime_error naming the file when the module cannot be loaded.
ModuleLinkage& module_linkage();
ModuleImports& module_imports();
// The module's resource handle (the DLL's instance on Windows, else null).
void* module_resources();

}  // namespace sim
