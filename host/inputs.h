// What a display reads, declared once beside its code: each sim variable by
// name with the form it is read in and the phase that looks it up, each
// published variable as a typed handle, each named variable by name. The
// display refreshes from these tables, fills its frame's inputs from them,
// and the tests check them against what a frame really looks up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/panel.h"
#include "host/published.h"
#include "host/services.h"
#include "host/simvars.h"

namespace host {

enum class Phase {
    Always,  // refreshed in every placement's pre-update, before the view gating
    Update,  // refreshed in pre-update by a placement that draws; some only for
             // gauges that read what the last refresh left
    Draw,    // looked up by the display's input function in pre-draw
};

struct SimInput {
    uint32_t id;
    Form form;
    Phase phase;
    bool for_others = false;  // refreshed here for other gauges; this display does not read it
};

// Refreshes the variables of one phase, in table order.
void refresh(const SimInput* table, size_t count, Phase phase);
template <size_t N>
void refresh(const SimInput (&table)[N], Phase phase) {
    refresh(table, N, phase);
}

// A published variable, bound by its name at pre-initialize and read through
// the binding in the format agreed with its owner (0 while unbound).
struct Binding {
    const char* name;
    PubFormat format;
    ModuleVar record = {};
    void bind() { host::bind(record, name); }
};
template <PubFormat F>
struct PublishedInput : Binding {
    explicit constexpr PublishedInput(const char* n) : Binding{n, F} {}
    auto get() const {
        if constexpr (F == PubFormat::Int32) return published_int(record);
        else if constexpr (F == PubFormat::UInt32) return published_uint(record);
        else return published_double(record);
    }
};
using PubInt = PublishedInput<PubFormat::Int32>;
using PubUInt = PublishedInput<PubFormat::UInt32>;
using PubDouble = PublishedInput<PubFormat::Double>;

// Sim values as one frame looked them up, by id: filled by a display's input
// function (each `look` is one host lookup), read by its item groups.
struct SimValues {
    double real[MAX_VAR_ID] = {};
    int32_t integer[MAX_VAR_ID] = {};
    const char* text[MAX_VAR_ID] = {};

    // Looks the variable up; keeps and answers its value in that form.
    double look(uint32_t id);
    int32_t look_int(uint32_t id);
    const char* look_text(uint32_t id);

    // Keeps what the last refresh by any gauge left, with no lookup.
    void keep(const SimInput& v);

    double operator[](uint32_t id) const { return id < MAX_VAR_ID ? real[id] : 0.0; }
    int32_t whole(uint32_t id) const { return id < MAX_VAR_ID ? integer[id] : 0; }
    const char* str(uint32_t id) const { return id < MAX_VAR_ID && text[id] ? text[id] : ""; }
};

// One display's declaration, as a whole.
struct InputDecl {
    const char* display;  // the gauge's name, as in the catalogue's readers
    const SimInput* sim;
    size_t sim_count;
    Binding* const* published;
    size_t published_count;
    const char* const* named;
    size_t named_count;
};

// A declaration from a display's own tables, each count taken from its array
// so that a row added to a table cannot be left out of the count.
template <size_t S, size_t P, size_t N>
constexpr InputDecl declare_inputs(const char* display, const SimInput (&sim)[S], Binding* const (&published)[P],
                                   const char* const (&named)[N]) {
    return {display, sim, S, published, P, named, N};
}
template <size_t S, size_t P>
constexpr InputDecl declare_inputs(const char* display, const SimInput (&sim)[S], Binding* const (&published)[P]) {
    return {display, sim, S, published, P, nullptr, 0};
}
template <size_t S, size_t N>
constexpr InputDecl declare_inputs(const char* display, const SimInput (&sim)[S], const char* const (&named)[N]) {
    return {display, sim, S, nullptr, 0, named, N};
}

}  // namespace host
