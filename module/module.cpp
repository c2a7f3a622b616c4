// The module's exported records: Linkage lists the seven gauge headers,
// ImportTable receives the host's services table.
#include "host/services.h"
#include "module/gauges.h"

namespace {

void HOST_CALL module_noop() {}

using host::ElementList;

// Generic element-list routines shared by all headers; they hand the host the
// first gauge's root element, as the host expects of this module.
Element* root_of_first() { return module::chain_root(module::G_EIC); }
void HOST_CALL el_query() { host::element_list(ElementList::Query, root_of_first()); }
void HOST_CALL el_install(void* resource) {
    host::element_list(ElementList::Install, root_of_first(), resource);
}
void HOST_CALL el_initialize() { host::element_list(ElementList::Initialize, root_of_first()); }
void HOST_CALL el_update() { host::element_list(ElementList::Update, root_of_first()); }
void HOST_CALL el_generate(uint32_t phase) {
    host::element_list(ElementList::Generate, root_of_first(), nullptr, phase);
}
void HOST_CALL el_draw() { host::element_list(ElementList::Plot, root_of_first()); }
void HOST_CALL el_kill() { host::element_list(ElementList::Kill, root_of_first()); }

Element* eic_list[] = {module::chain_root(module::G_EIC), nullptr};
Element* eic_sel_list[] = {module::chain_root(module::G_EIC_SEL), nullptr};
Element* ap_list[] = {module::chain_root(module::G_AP), nullptr};
Element* radio_list[] = {module::chain_root(module::G_RADIO), nullptr};
Element* mcp_list[] = {module::chain_root(module::G_MCP), nullptr};
Element* pfd_list[] = {module::chain_root(module::G_PFD), nullptr};
Element* mfd_list[] = {module::chain_root(module::G_MFD), nullptr};

// A whole 252-byte header: every field the module does not fill stays zero.
constexpr GaugeHeader make_header(const char* name, Element** list, uint32_t size, MouseRect* mouse,
                        GaugeCallback cb) {
    GaugeHeader h{};
    h.header_version = GAUGE_HEADER_VERSION;
    h.name = name;
    h.elements = list;
    h.query = el_query;
    h.install = el_install;
    h.initialize = el_initialize;
    h.update = el_update;
    h.generate = el_generate;
    h.draw = el_draw;
    h.kill = el_kill;
    h.default_size = size;
    h.mouse_rect = mouse;
    h.callback = cb;
    return h;
}

// Each header is its own object, as the host copies and writes one per placement.
GaugeHeader eic_header = make_header("EIC", eic_list, 131, eic_mouse, eic_callback);
GaugeHeader eic_sel_header = make_header("EIC_SEL", eic_sel_list, 131, eic_sel_mouse, eic_sel_callback);
GaugeHeader ap_header = make_header("AP", ap_list, 631, ap_mouse, ap_callback);
GaugeHeader radio_header = make_header("RADIO", radio_list, 127, radio_mouse, radio_callback);
GaugeHeader mcp_header = make_header("MCP", mcp_list, 41, mcp_mouse, mcp_callback);
GaugeHeader pfd_header = make_header("PFD", pfd_list, 236, pfd_mouse, pfd_callback);
GaugeHeader mfd_header = make_header("MFD", mfd_list, 131, mfd_mouse, mfd_callback);

GaugeHeader* const kHeaders[module::GAUGE_COUNT] = {&eic_header, &eic_sel_header, &ap_header,
                                                     &radio_header, &mcp_header, &pfd_header,
                                                     &mfd_header};

}  // namespace

namespace module {

GaugeHeader* header(GaugeId gauge) {
    if (gauge < 0 || gauge >= GAUGE_COUNT) return nullptr;
    return kHeaders[gauge];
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
    {&eic_header, &eic_sel_header, &ap_header, &radio_header, &mcp_header, &pfd_header,
     &mfd_header, nullptr},
};

ModuleImports ImportTable = {{{IMPORT_PANELS, nullptr}, {0, nullptr}}};

}  // extern "C"
