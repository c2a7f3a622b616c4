/*
 * Keeps one static record per id, filled in place by the host's lookup_var; some readers refresh
 * first, the others take what the record already holds.
 */
#include "host/simvars.h"

#include <cstring>

#include "host/services.h"

namespace host {
namespace {

ModuleVar g_records[MAX_VAR_ID];

}  // namespace

// Stamps the id on each call, so the record handed to lookup_var names its variable without a
// setup pass.
ModuleVar* var_record(uint32_t id) {
    if (id >= MAX_VAR_ID) return nullptr;
    ModuleVar* r = &g_records[id];
    r->id = id;
    return r;
}

void sv_refresh(uint32_t id) {
    ModuleVar* r = var_record(id);
    const PanelServices* s = services();
    // Without services or a lookup_var the old value stays, and readers cannot tell.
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

// Copies bytes instead of converting: a stored real 1.0 reads as 0 on a little-endian machine.
int32_t value_int(const ModuleVar& record) {
    int32_t v;
    std::memcpy(&v, &record.value, sizeof v);
    return v;
}

// The text is not copied, so the result lives only as long as the string the record points to.
const char* value_text(const ModuleVar& record) {
    const char* p = nullptr;
    static_assert(sizeof p <= sizeof record.value);
    std::memcpy(&p, &record.value, sizeof p);
    return p ? p : "";
}

}  // namespace host
