// What the gauges share: element show/hide by chain index, the day/lit
// appearance switch, press lights, the services every panel handles alike
// and the module-wide time-of-day cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/panel.h"
#include "host/services.h"

namespace module {

// The element after `e` in its chain, or null at the end.
inline Element* next_in_chain(const Element* e) { return e->next ? e->next[0] : nullptr; }
// Calls fn(element, chain index) for every element from `root` on.
template <class Fn>
void for_each_element(Element* root, Fn&& fn) {
    int i = 0;
    for (Element* e = root; e; e = next_in_chain(e), ++i) fn(e, i);
}

// Element at chain index i (root = 0), or null past the end of the chain.
Element* element_at(Element* root, int index);
int chain_index(Element* root, const Element* element);
void element_show(Element* root, int index);
void element_hide(Element* root, int index);
bool element_hidden(Element* root, int index);

// Module-wide copy of `hora_del_dia`, truncated to an integer, and its id.
extern int32_t g_time_of_day;
extern int32_t g_time_of_day_id;
void read_time_of_day();        // looks the id up by name, then reads it
void write_back_time_of_day();  // on window connect

// The services every panel handles alike, for its callback's default case:
// window connect writes the time-of-day cache back.
void panel_service(int32_t service);
// ...and for a panel that owns published variables: install publishes them,
// kill takes them back.
template <size_t N>
void panel_service(int32_t service, const host::Published (&published)[N]) {
    if (service == PANEL_SERVICE_PRE_INSTALL) host::publish_all(published);
    if (service == PANEL_SERVICE_PRE_KILL) host::unpublish_all(published);
    panel_service(service);
}

// True on the first call for `done` only: a panel's first draw sets its
// start-up values once.
inline bool first_time(int32_t& done) {
    if (done) return false;
    done = 1;
    return true;
}

// Every panel's chain starts with its day picture, then its lit picture.
inline constexpr int DAY_PANEL = 0;
inline constexpr int LIT_PANEL = 1;

// Lit pictures only when it is not daytime, the panel lights are on and the
// panels are powered (sim variables 10 and 279 as last refreshed).
bool appearance_lit();
// Shows the day or the lit picture by the appearance; returns true when lit.
bool switch_appearance(Element* root);

// A child of a mouse-area table in the host's format: help id 0, event id 0,
// left single click, or repeated while held.
constexpr MouseRect mouse_record(MouseKind kind) {
    MouseRect m{};  // every field not named stays zero
    m.kind = kind;
    m.cursor = CURSOR_NONE;
    return m;
}

constexpr MouseRect mouse_area(int32_t x, int32_t y, int32_t w, int32_t h, Cursor cursor,
                               MouseCallback cb, bool held = false) {
    MouseRect m = mouse_record(MOUSE_CHILD);
    m.x = x;
    m.y = y;
    m.w = w;
    m.h = h;
    m.cursor = cursor;
    m.mouse_flags = held ? MOUSE_LEFTSINGLE_HELD : MOUSE_LEFTSINGLE;
    m.callback = cb;
    return m;
}

// A table's frame: the parent record first, then its children, then the
// parent's end and the table's end.
constexpr MouseRect mouse_parent() { return mouse_record(MOUSE_PARENT); }
constexpr MouseRect mouse_parent_end() { return mouse_record(MOUSE_PARENT_END); }
constexpr MouseRect mouse_end() { return mouse_record(MOUSE_END); }

// True when row i of a table of controls declares control i, so that the
// control's enum value indexes its row.
template <class Row, size_t N, class Id>
constexpr bool rows_in_order(const Row (&rows)[N], Id Row::*id) {
    for (size_t i = 0; i < N; ++i)
        if (static_cast<size_t>(rows[i].*id) != i) return false;
    return true;
}

// The clock (sim variable 604, as last refreshed) as a 32-bit float press
// time: not-a-number gives 0, values past the float range its ends (an
// out-of-range narrowing would be undefined).
float press_clock();

// 1.0 while press time + hold is above the clock, else 0.0.
float press_light(float press_time, double clock, double hold = 0.2);

// The press lights of a panel's N buttons: a press stamps the clock, each
// pre-update lights the buttons pressed within the hold.
template <int N>
struct PressLights {
    float time[N] = {};
    float lit[N] = {};

    void press(int button) { time[button] = press_clock(); }
    void update(double clock) {
        for (int i = 0; i < N; ++i) lit[i] = press_light(time[i], clock);
    }
};

// Where `element` sits among `count` pictures from chain index `first` on,
// or -1 when it is none of them.
int picture_slot(Element* root, const Element* element, int first, int count);

}  // namespace module
