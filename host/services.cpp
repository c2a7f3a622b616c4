/*
 * Turns calls from the gauges into calls of the host's service table. Apart from sound, which goes
 * straight to the platform, host calls fetch the table through services() and test the one entry
 * they need, so a missing table or entry gives no action or a neutral result. Published variables
 * are bound to a ModuleVar and then read through its pointer; named variables are first turned
 * into an id. find_draw_recorder must run before draw_recorder can return anything but null.
 */
#include "host/services.h"

#include <cstring>

namespace host {

const PanelServices* services() {
    const ImportEntry& e = ImportTable.entries[0];
    // An entry with another id gives null, and so does a matching entry whose pointer is still
    // null, so callers need just one test.
    if (e.id != IMPORT_PANELS) return nullptr;
    return static_cast<const PanelServices*>(e.ptr);
}

bool window_visible(uint32_t window_id) {
    const PanelServices* s = services();
    // Only an answer of exactly 1 counts as visible; other non-zero answers read as not visible.
    return s && s->is_panel_window_visible_ident && s->is_panel_window_visible_ident(window_id) == 1;
}

void key_event(uint32_t event_id, uint32_t value) {
    const PanelServices* s = services();
    if (s && s->trigger_key_event) s->trigger_key_event(event_id, value);
}

// The platform's own sound call (on Windows the system's; the Linux stand-in
// gives one of the same shape), declared here so that gauge code needs no
// system header.
#ifdef _WIN32
#define PLATFORM_API __declspec(dllimport) __stdcall
#else
#define PLATFORM_API
#endif
extern "C" int PLATFORM_API PlaySoundA(const char* sound, void* module, unsigned long flags);

void play_sound(const char* file) { PlaySoundA(file, nullptr, SOUND_ASYNC_FILENAME); }

void publish(void* storage, const char* name) {
    const PanelServices* s = services();
    if (s && s->register_var_by_name) s->register_var_by_name(storage, HOST_VAR_TYPE_PUBLISHED, name);
}

void unpublish(const char* name) {
    const PanelServices* s = services();
    if (s && s->unregister_var_by_name) s->unregister_var_by_name(name);
}

// Without the service the record is left untouched, so a pointer already in it survives.
void bind(ModuleVar& record, const char* name) {
    const PanelServices* s = services();
    if (s && s->initialize_var_by_name) s->initialize_var_by_name(&record, name);
}

// Copies four bytes from the owner's storage at each call, so it follows the owner's changes;
// memcpy puts no alignment or aliasing demands on the pointer. An unbound record's 0 cannot be
// told from a stored 0.
int32_t published_int(const ModuleVar& record) {
    if (!record.ptr) return 0;
    int32_t v;
    std::memcpy(&v, record.ptr, sizeof v);
    return v;
}

uint32_t published_uint(const ModuleVar& record) {
    if (!record.ptr) return 0;
    uint32_t v;
    std::memcpy(&v, record.ptr, sizeof v);
    return v;
}

// Reads eight bytes, so it suits mcp_escala_mapa but not mcp_map_escala, whose agreed format is a
// four-byte UInt32.
double published_double(const ModuleVar& record) {
    if (!record.ptr) return 0.0;
    double v;
    std::memcpy(&v, record.ptr, sizeof v);
    return v;
}

void named_register(const char* name) {
    const PanelServices* s = services();
    if (s && s->register_named_variable) s->register_named_variable(name);
}

int32_t named_check(const char* name) {
    const PanelServices* s = services();
    return (s && s->check_named_variable) ? s->check_named_variable(name) : -1;
}

double named_get_id(int32_t id) {
    const PanelServices* s = services();
    return (s && s->get_named_variable_value) ? s->get_named_variable_value(id) : 0.0;
}

void named_set_id(int32_t id, double value) {
    const PanelServices* s = services();
    if (s && s->set_named_variable_value) s->set_named_variable_value(id, value);
}

// Makes two host calls for each read, name to id and then id to value; an id of -1 is passed on
// unchanged.
double named_get(const char* name) { return named_get_id(named_check(name)); }

void named_set(const char* name, double value) { named_set_id(named_check(name), value); }

// The resource reaches only the Install service and the phase only Generate; the other services
// take the root alone.
void element_list(ElementList which, Element* root, void* resource, uint32_t phase) {
    const PanelServices* s = services();
    if (!s) return;
    switch (which) {
        // In each case the break stands outside the if, so a null service leaves the switch
        // instead of falling into the next case.
        case ElementList::Query: if (s->element_list_query) s->element_list_query(root); break;
        case ElementList::Install: if (s->element_list_install) s->element_list_install(root, resource); break;
        case ElementList::Initialize: if (s->element_list_initialize) s->element_list_initialize(root); break;
        case ElementList::Update: if (s->element_list_update) s->element_list_update(root); break;
        case ElementList::Generate: if (s->element_list_generate) s->element_list_generate(root, phase); break;
        case ElementList::Plot: if (s->element_list_plot) s->element_list_plot(root); break;
        case ElementList::Kill: if (s->element_list_kill) s->element_list_kill(root); break;
    }
}

namespace {
ModuleVar recorder_binding = {};
}  // namespace

void find_draw_recorder() {
    // A host that does not know the name may leave the pointer word as it was.
    recorder_binding.ptr = nullptr;
    bind(recorder_binding, DRAW_RECORDER_NAME);
}

const DrawRecorder* draw_recorder() {
    const auto* r = static_cast<const DrawRecorder*>(recorder_binding.ptr);
    // Testing record here lets callers call through it without a test of their own.
    return r && r->record ? r : nullptr;
}

}  // namespace host
