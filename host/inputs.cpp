// A frame's looked-up values and the refresh by phase.
#include "host/inputs.h"

namespace host {

// The host is asked even when the id lies outside the arrays; only the keeping is skipped, and
// operator[] then answers 0.
double SimValues::look(uint32_t id) {
    const double v = sv_get(id);
    if (id < MAX_VAR_ID) real[id] = v;
    return v;
}

int32_t SimValues::look_int(uint32_t id) {
    const int32_t v = sv_geti(id);
    if (id < MAX_VAR_ID) integer[id] = v;
    return v;
}

const char* SimValues::look_text(uint32_t id) {
    const char* v = sv_text(id);
    if (id < MAX_VAR_ID) text[id] = v;
    return v;
}

// An id without a record leaves the earlier values standing. Forms other than Text store null,
// which str() answers as "".
void SimValues::keep(const SimInput& v) {
    const ModuleVar* r = var_record(v.id);
    if (!r) return;
    real[v.id] = r->value;
    integer[v.id] = value_int(*r);
    text[v.id] = v.form == Form::Text ? value_text(*r) : nullptr;
}

// Each matching row costs one refresh, so an id listed twice is refreshed twice.
void refresh(const SimInput* table, size_t count, Phase phase) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].phase == phase) sv_refresh(table[i].id);
}

}  // namespace host
