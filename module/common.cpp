/*
 * Walks an element chain from its root by successor links, and uses that walk to show, hide or
 * number elements. The day/lit switch rests on it too: it flips the hidden bits of the first two
 * elements, choosing by the cached time of day and two sim variables. The time of day has to be
 * read before it can be written back.
 */
#include "module/common.h"

#include <cfloat>

#include "host/num.h"
#include "host/services.h"
#include "host/simvars.h"

namespace module {

int32_t g_time_of_day = 0;
int32_t g_time_of_day_id = 0;

namespace {
// The cached id means nothing until the name has been looked up once; writing
// under it before that would overwrite whatever variable the host numbers 0.
bool time_of_day_known = false;
}  // namespace

Element* element_at(Element* root, int index) {
    // Without this test a negative index would skip the loop and return the root.
    if (index < 0) return nullptr;
    Element* e = root;
    for (int i = 0; i < index && e; ++i) e = next_in_chain(e);
    return e;
}

int chain_index(Element* root, const Element* element) {
    int i = 0;
    for (Element* e = root; e; e = next_in_chain(e), ++i)
        if (e == element) return i;
    return -1;
}

int picture_slot(Element* root, const Element* element, int first, int count) {
    // With first 13 and count 12, chain index 24 gives slot 11, while 25 gives 12 and so -1.
    const int slot = chain_index(root, element) - first;
    return slot >= 0 && slot < count ? slot : -1;
}

void element_show(Element* root, int index) {
    if (Element* e = element_at(root, index)) e->image_flags &= ~IMAGE_HIDDEN;
}

void element_hide(Element* root, int index) {
    if (Element* e = element_at(root, index)) e->image_flags |= IMAGE_HIDDEN;
}

bool element_hidden(Element* root, int index) {
    Element* e = element_at(root, index);
    // A missing element reads as not hidden.
    return e && (e->image_flags & IMAGE_HIDDEN);
}

void read_time_of_day() {
    g_time_of_day_id = host::named_check("hora_del_dia");
    g_time_of_day = host::trunc_i32(host::named_get_id(g_time_of_day_id));
    time_of_day_known = true;
}

void write_back_time_of_day() {
    if (!time_of_day_known) return;
    host::named_set_id(g_time_of_day_id, static_cast<double>(g_time_of_day));
}

void panel_service(int32_t service) {
    if (service == PANEL_SERVICE_CONNECT_TO_WINDOW) write_back_time_of_day();
}

bool appearance_lit() {
    // Only the value 1 counts as day, so the initial 0 does not hold back the lit picture.
    return g_time_of_day != 1 && host::sv_val(host::PANEL_LIGHTS) != 0.0 &&
           host::sv_vali(host::PANEL_POWER_OFF) != 1;
}

bool switch_appearance(Element* root) {
    const bool lit = appearance_lit();
    if (lit) {
        element_hide(root, DAY_PANEL);
        element_show(root, LIT_PANEL);
    } else {
        element_show(root, DAY_PANEL);
        element_hide(root, LIT_PANEL);
    }
    return lit;
}

float press_clock() {
    const double c = host::sv_val(host::SIM_CLOCK_S);
    // NaN alone differs from itself; it would pass both range comparisons below unchanged.
    if (!(c == c)) return 0.0f;
    return static_cast<float>(c < -FLT_MAX ? -FLT_MAX : c > FLT_MAX ? FLT_MAX : c);
}

float press_light(float press_time, double clock, double hold) {
    // The comparison is strict: a press at 10.0 held for 0.25 is lit at 10.2 and dark at 10.25.
    return static_cast<double>(press_time) + hold > clock ? 1.0f : 0.0f;
}

}  // namespace module
