// The module's exported records: Linkage lists the seven gauge headers,
// ImportTable receives the host's services table.
#include "host/services.h"
#include "module/gauges.h"

namespace {

void HOST_CALL module_noop() {}

}  // namespace

extern "C" {

// The gauge pointers stand in GaugeId order, because header() indexes them by id; a new gauge
// needs the same place in both.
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

namespace module {

// Links::header calls this while the gauge's header object is still being initialised, so at that
// point only the address is usable, not the fields.
GaugeHeader* header(GaugeId gauge) {
    if (gauge < 0 || gauge >= GAUGE_COUNT) return nullptr;
    return Linkage.gauges[gauge];
}

// An id out of range and a header with no element list both give null.
Element* chain_root(GaugeId gauge) {
    GaugeHeader* h = header(gauge);
    return h && h->elements ? h->elements[0] : nullptr;
}

using host::ElementList;

// They hand the host the first gauge's root element, as the host expects of
// this module.
namespace {
Element* root_of_first() { return chain_root(G_EIC); }
}  // namespace

void HOST_CALL el_query() { host::element_list(ElementList::Query, root_of_first()); }
void HOST_CALL el_install(void* resource) {
    host::element_list(ElementList::Install, root_of_first(), resource);
}
void HOST_CALL el_initialize() { host::element_list(ElementList::Initialize, root_of_first()); }
void HOST_CALL el_update() { host::element_list(ElementList::Update, root_of_first()); }
void HOST_CALL el_generate(uint32_t phase) {
    // The null fills the resource argument that only install uses, so that the phase lands in the
    // one after it.
    host::element_list(ElementList::Generate, root_of_first(), nullptr, phase);
}
void HOST_CALL el_draw() { host::element_list(ElementList::Plot, root_of_first()); }
void HOST_CALL el_kill() { host::element_list(ElementList::Kill, root_of_first()); }

// The id indexes kGaugeInfo directly, so it must be a real gauge below GAUGE_COUNT. The list and
// mouse table are held by pointer, not copied, and must outlive the header; the AP gauge passes
// objects that last as long as the module.
GaugeHeader gauge_header(GaugeId gauge, Element** list, MouseRect* mouse, GaugeCallback cb) {
    GaugeHeader h{};
    h.header_version = GAUGE_HEADER_VERSION;
    h.name = kGaugeInfo[gauge].name;
    h.elements = list;
    h.query = el_query;
    h.install = el_install;
    h.initialize = el_initialize;
    h.update = el_update;
    h.generate = el_generate;
    h.draw = el_draw;
    h.kill = el_kill;
    h.default_size = kGaugeInfo[gauge].default_size;
    h.mouse_rect = mouse;
    h.callback = cb;
    return h;
}

}  // namespace module
