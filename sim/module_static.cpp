// The module linked into the program: its records are ours to read directly.
#ifndef _WIN32
#include "sim/module_link.h"

namespace sim {

ModuleLinkage& module_linkage() { return Linkage; }
ModuleImports& module_imports() { return ImportTable; }
void* module_resources() { return nullptr; }

}  // namespace sim
#endif
