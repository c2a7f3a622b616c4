// The module's exported records: Linkage lists the seven gauge headers,
// ImportTable receives the host's services table.
#include "host/services.h"
#include "module/gauges.h"

namespace {

void module_noop() {}

// Generic element-list routines shared by all headers; they hand the host the
// first gauge's root element, as the host expects of this module.
Element* root_of_first() { return module::chain_root(module::G_EIC); }
Element* el_query() {
    host::element_list(0, root_of_first(), nullptr);
    return root_of_first();
}
void el_install(void* resource) { host::element_list(1, root_of_first(), resource); }
void el_initialize() { host::element_list(2, root_of_first(), nullptr); }
void el_update() { host::element_list(3, root_of_first(), nullptr); }
void el_generate(uint32_t phase) {
    host::element_list(4, root_of_first(), reinterpret_cast<void*>(static_cast<uintptr_t>(phase)));
}
void el_draw() { host::element_list(5, root_of_first(), nullptr); }
void el_kill() { host::element_list(6, root_of_first(), nullptr); }

Element* eic_list[] = {module::chain_root(module::G_EIC), nullptr};
Element* eic_sel_list[] = {module::chain_root(module::G_EIC_SEL), nullptr};
Element* ap_list[] = {module::chain_root(module::G_AP), nullptr};
Element* radio_list[] = {module::chain_root(module::G_RADIO), nullptr};
Element* mcp_list[] = {module::chain_root(module::G_MCP), nullptr};
Element* pfd_list[] = {module::chain_root(module::G_PFD), nullptr};
Element* mfd_list[] = {module::chain_root(module::G_MFD), nullptr};

GaugeHeader make_header(const char* name, Element** list, uint32_t size, MouseRect* mouse,
                        GaugeCallback cb) {
    return GaugeHeader{GAUGE_HEADER_VERSION, name, list, el_query, el_install, el_initialize,
                       el_update, el_generate, el_draw, el_kill, 0, size, mouse, cb, 0, nullptr};
}

GaugeHeader g_headers[module::GAUGE_COUNT] = {
    make_header("EIC", eic_list, 131, eic_mouse, eic_callback),
    make_header("EIC_SEL", eic_sel_list, 131, eic_sel_mouse, eic_sel_callback),
    make_header("AP", ap_list, 631, ap_mouse, ap_callback),
    make_header("RADIO", radio_list, 127, radio_mouse, radio_callback),
    make_header("MCP", mcp_list, 41, mcp_mouse, mcp_callback),
    make_header("PFD", pfd_list, 236, pfd_mouse, pfd_callback),
    make_header("MFD", mfd_list, 131, mfd_mouse, mfd_callback),
};

}  // namespace

namespace module {

GaugeHeader* header(GaugeId gauge) {
    if (gauge < 0 || gauge >= GAUGE_COUNT) return nullptr;
    return &g_headers[gauge];
}

}  // namespace module

extern "C" {

ModuleLinkage Linkage = {
    MODULE_ID,
    module_noop,
    module_noop,
    0,
    0,
    MODULE_VERSION,
    {&g_headers[module::G_EIC], &g_headers[module::G_EIC_SEL], &g_headers[module::G_AP],
     &g_headers[module::G_RADIO], &g_headers[module::G_MCP], &g_headers[module::G_PFD],
     &g_headers[module::G_MFD], nullptr},
};

ModuleImports ImportTable = {{{IMPORT_PANELS, nullptr}, {0, nullptr}}};

}  // extern "C"
