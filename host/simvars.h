// Sim variables: the catalogue of every id the module reads, and the one
// record per id that all gauges share. A refresh by any gauge serves every
// reader; the cached accessors read what the last refresh left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/ids.h"
#include "host/panel.h"

namespace host {

enum class Form {
    Real,     // 64-bit real in the unit given
    Integer,  // first 32 bits of the value as an integer (BCD, flags, modes)
    Text,     // value holds the address of a zero-terminated string
    Flag,     // real, tested only against 0
};

struct SimVarInfo {
    uint32_t id;
    Form form;
    const char* meaning;
    const char* unit;     // raw form and unit as the host gives it
    const char* readers;
};

// Catalogue entry for an id, or null when the module does not read it.
const SimVarInfo* simvar_info(uint32_t id);
const SimVarInfo* simvar_catalogue(size_t* count);
const char* form_name(Form form);

// Records exist for ids below this bound; other ids have none.
inline constexpr uint32_t MAX_VAR_ID = 1024;
ModuleVar* var_record(uint32_t id);

void sv_refresh(uint32_t id);
// Refresh, then read.
double sv_get(uint32_t id);
int32_t sv_geti(uint32_t id);
const char* sv_text(uint32_t id);  // "" for an empty or missing string
// Read what the last refresh by any gauge left.
double sv_val(uint32_t id);
int32_t sv_vali(uint32_t id);

// The value forms inside a record's value field.
int32_t value_int(const ModuleVar& record);
const char* value_text(const ModuleVar& record);

}  // namespace host
