#include "host/simvars.h"

#include <cstring>

#include "host/inputs.h"
#include "host/services.h"

namespace host {
namespace {

ModuleVar g_records[MAX_VAR_ID];

}  // namespace

ModuleVar* var_record(uint32_t id) {
    if (id >= MAX_VAR_ID) return nullptr;
    ModuleVar* r = &g_records[id];
    r->id = id;
    return r;
}

void sv_refresh(uint32_t id) {
    ModuleVar* r = var_record(id);
    const PanelServices* s = services();
    if (r && s && s->lookup_var) s->lookup_var(r);
}

double sv_get(uint32_t id) {
    sv_refresh(id);
    return sv_val(id);
}

int32_t sv_geti(uint32_t id) {
    sv_refresh(id);
    return sv_vali(id);
}

const char* sv_text(uint32_t id) {
    sv_refresh(id);
    const ModuleVar* r = var_record(id);
    return r ? value_text(*r) : "";
}

double sv_val(uint32_t id) {
    const ModuleVar* r = var_record(id);
    return r ? r->value : 0.0;
}

int32_t sv_vali(uint32_t id) {
    const ModuleVar* r = var_record(id);
    return r ? value_int(*r) : 0;
}

int32_t value_int(const ModuleVar& record) {
    int32_t v;
    std::memcpy(&v, &record.value, sizeof v);
    return v;
}

const char* value_text(const ModuleVar& record) {
    const char* p = nullptr;
    static_assert(sizeof p <= sizeof record.value);
    std::memcpy(&p, &record.value, sizeof p);
    return p ? p : "";
}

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

void SimValues::keep(const SimInput& v) {
    const ModuleVar* r = var_record(v.id);
    if (!r) return;
    real[v.id] = r->value;
    integer[v.id] = value_int(*r);
    text[v.id] = v.form == Form::Text ? value_text(*r) : nullptr;
}

void refresh(const SimInput* table, size_t count, Phase phase) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].phase == phase) sv_refresh(table[i].id);
}

}  // namespace host
