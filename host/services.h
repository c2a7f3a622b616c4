// The module's only way to the host: the panel-services table that the host
// wrote into ImportTable. Every call reads the table afresh from there; with
// no table yet (module loaded but not installed), or a service the host left
// null, calls do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/ids.h"
#include "host/panel.h"

namespace host {

inline constexpr const char* SOUND_FIRM = "sound\\QV_sw2.wav";
inline constexpr const char* SOUND_MUFFLED = "sound\\QV_sw_sordo.wav";

const PanelServices* services();

bool window_visible(uint32_t window_id);
void key_event(uint32_t event_id, uint32_t value = 0);
void play_sound(const char* file);

// Published variables.
void publish(void* storage, const char* name);
void unpublish(const char* name);

// A panel's published variables, registered and withdrawn in table order.
struct Published {
    void* storage;
    const char* name;
};
template <size_t N>
void publish_all(const Published (&table)[N]) {
    for (const Published& p : table) publish(p.storage, p.name);
}
template <size_t N>
void unpublish_all(const Published (&table)[N]) {
    for (const Published& p : table) unpublish(p.name);
}
void bind(ModuleVar& record, const char* name);
int32_t published_int(const ModuleVar& record);    // 0 while unbound
uint32_t published_uint(const ModuleVar& record);  // 0 while unbound
double published_double(const ModuleVar& record);  // 0 while unbound

// Named variables: looked up by name before every read or write.
void named_register(const char* name);
double named_get(const char* name);
void named_set(const char* name, double value);
int32_t named_check(const char* name);
double named_get_id(int32_t id);
void named_set_id(int32_t id, double value);

// Element-list services, forwarded for the gauge headers' generic routines.
enum class ElementList { Query, Install, Initialize, Update, Generate, Plot, Kill };
void element_list(ElementList which, Element* root, void* resource = nullptr, uint32_t phase = 0);

// The host's drawing recorder, bound by name at pre-initialize; null on a
// host that keeps none.
void find_draw_recorder();
const DrawRecorder* draw_recorder();

}  // namespace host
