#include "host/services.h"

#include <cstring>

namespace host {

const PanelServices* services() {
    const ImportEntry& e = ImportTable.entries[0];
    if (e.id != IMPORT_PANELS) return nullptr;
    return static_cast<const PanelServices*>(e.ptr);
}

bool window_visible(uint32_t window_id) {
    const PanelServices* s = services();
    return s && s->is_panel_window_visible_ident && s->is_panel_window_visible_ident(window_id) == 1;
}

void key_event(uint32_t event_id, uint32_t value) {
    const PanelServices* s = services();
    if (s && s->trigger_key_event) s->trigger_key_event(event_id, value);
}

#ifdef _WIN32
// The platform's own sound call, declared here so that gauge code needs no
// system header.
extern "C" __declspec(dllimport) int __stdcall PlaySoundA(const char* sound, void* module,
                                                          unsigned long flags);

void play_sound(const char* file) { PlaySoundA(file, nullptr, SOUND_ASYNC_FILENAME); }
#else
void play_sound(const char* file) {
    const PanelServices* s = services();
    if (s && s->play_sound) s->play_sound(file, SOUND_ASYNC_FILENAME);
}
#endif

void publish(void* storage, const char* name) {
    const PanelServices* s = services();
    if (s && s->register_var_by_name) s->register_var_by_name(storage, HOST_VAR_TYPE_PUBLISHED, name);
}

void unpublish(const char* name) {
    const PanelServices* s = services();
    if (s && s->unregister_var_by_name) s->unregister_var_by_name(name);
}

void bind(ModuleVar& record, const char* name) {
    const PanelServices* s = services();
    if (s && s->initialize_var_by_name) s->initialize_var_by_name(&record, name);
}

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

double named_get(const char* name) { return named_get_id(named_check(name)); }

void named_set(const char* name, double value) { named_set_id(named_check(name), value); }

void element_list(int which, Element* root, void* arg) {
    const PanelServices* s = services();
    if (!s) return;
    switch (which) {
        case 0: if (s->element_list_query) s->element_list_query(root); break;
        case 1: if (s->element_list_install) s->element_list_install(root, arg); break;
        case 2: if (s->element_list_initialize) s->element_list_initialize(root); break;
        case 3: if (s->element_list_update) s->element_list_update(root); break;
        case 4:
            if (s->element_list_generate)
                s->element_list_generate(root, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg)));
            break;
        case 5: if (s->element_list_plot) s->element_list_plot(root); break;
        case 6: if (s->element_list_kill) s->element_list_kill(root); break;
        default: break;
    }
}

}  // namespace host
