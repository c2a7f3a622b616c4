// How the stand-in reaches the module: only through its two exported
// records, as a simulator does: gauges.so (Linux, dlopen) or gauges.dll
// (Windows, LoadLibrary) beside the program, loaded on first use.
#pragma once

#include "host/panel.h"

namespace sim {

// Throw std::runtime_error naming the file when the module cannot be loaded.
ModuleLinkage& module_linkage();
ModuleImports& module_imports();
// The module's resource handle (the DLL's instance on Windows, else null).
void* module_resources();
// Unloads the module so that its next use loads it afresh, every module-wide
// variable as at load. False where one copy serves the whole process.
bool reload_module();

}  // namespace sim
