// gauges.so beside the program, found through its two exported records, as
// cockpit.exe finds gauges.dll. Each host may load it afresh, so that every
// run starts from the module-wide state of a module just loaded.
#ifndef _WIN32
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "sim/module_link.h"

namespace sim {
namespace {

struct Module {
    void* so = nullptr;
    ModuleLinkage* linkage = nullptr;
    ModuleImports* imports = nullptr;
};
Module g_module;

std::string beside_program(const char* file) {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    const size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1)) + file;
}

const Module& module() {
    if (g_module.so) return g_module;
    const std::string path = beside_program("gauges.so");
    void* so = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!so) {
        const char* why = dlerror();
        throw std::runtime_error(path + ": cannot load the module" + (why ? std::string(": ") + why : ""));
    }
    auto* linkage = static_cast<ModuleLinkage*>(dlsym(so, "Linkage"));
    auto* imports = static_cast<ModuleImports*>(dlsym(so, "ImportTable"));
    if (!linkage || !imports) {
        dlclose(so);
        throw std::runtime_error(path + ": exports no Linkage or ImportTable");
    }
    g_module = {so, linkage, imports};
    return g_module;
}

#ifdef COCKPIT_KEEP_MODULE
// Loaded before main, once for the process (coverage-guided fuzzing counts
// on the module's code staying where it was first seen).
const bool kPreloaded = (module(), true);
#endif

}  // namespace

ModuleLinkage& module_linkage() { return *module().linkage; }
ModuleImports& module_imports() { return *module().imports; }
void* module_resources() { return nullptr; }

bool reload_module() {
#ifdef COCKPIT_KEEP_MODULE
    return false;
#else
    if (g_module.so) dlclose(g_module.so);
    g_module = {};
    return true;
#endif
}

}  // namespace sim
#endif
