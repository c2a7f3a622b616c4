// gauges.dll beside the program, found through its two exported records.
#ifdef _WIN32
#include <windows.h>

#include <stdexcept>
#include <string>

#include "sim/module_link.h"

namespace sim {
namespace {

// Both record pointers lead into the loaded DLL's own memory, so they hold only while dll stays
// loaded; nothing here frees it.
struct Module {
    HMODULE dll = nullptr;
    ModuleLinkage* linkage = nullptr;
    ModuleImports* imports = nullptr;
};

// A failed call gives 0 and a path that fills the buffer gives MAX_PATH; both leave dir empty, so
// the bare file name is returned.
std::string beside_program(const char* file) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n < MAX_PATH ? n : 0);
    const size_t slash = dir.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + file;
}

const Module& module() {
    // Initialised once, on first use. If the lambda throws, the static stays unset and the next
    // call tries again.
    static const Module m = [] {
        Module out;
        const std::string path = beside_program("gauges.dll");
        out.dll = LoadLibraryA(path.c_str());
        if (!out.dll) throw std::runtime_error(path + ": cannot load the module");
        out.linkage = reinterpret_cast<ModuleLinkage*>(GetProcAddress(out.dll, "Linkage"));
        out.imports = reinterpret_cast<ModuleImports*>(GetProcAddress(out.dll, "ImportTable"));
        if (!out.linkage || !out.imports)
            throw std::runtime_error(path + ": exports no Linkage or ImportTable");
        return out;
    }();
    return m;
}

}  // namespace

ModuleLinkage& module_linkage() { return *module().linkage; }
ModuleImports& module_imports() { return *module().imports; }
void* module_resources() { return module().dll; }
// The loaded copy stays for the whole process, so its variables carry over.
bool reload_module() { return false; }

}  // namespace sim
#endif
