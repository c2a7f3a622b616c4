// FlightGear's lines, as raw bytes or built field by field: each read, its
// values checked against the forms the catalogue gives them, written into
// a host, and the line back made from it with every sent property changed
// and with none.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "host/simvars.h"
#include "sim/flightgear.h"
#include "sim/scenario.h"
#include "tests/fuzz/flightgear_input.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

namespace fg = sim::flightgear;

[[noreturn]] void fail(const char* what, uint32_t var) {
    std::fprintf(stderr, "flightgear_line: %s (variable %u)\n", what, var);
    __builtin_trap();
}

void check(const fg::Reading& r) {
    if (!r.parsed) {
        if (!r.values.empty() || r.error.empty()) fail("an unread line gave values or no reason", 0);
        return;
    }
    if (r.fields.size() != fg::columns().size()) fail("a line read with the wrong field count", 0);
    for (const auto& p : r.problems)
        if (p.column >= r.fields.size() || p.what.empty()) fail("a problem without its column or reason", 0);
    for (const auto& [var, v] : r.values) {
        const host::SimVarInfo* info = host::simvar_info(var);
        if (!info) fail("a value for no catalogue variable", var);
        if ((info->form == host::Form::Text) != v.is_text) fail("a value in the wrong form", var);
        if (v.is_text) {
            if (v.text.size() > 8) fail("an identifier longer than 8", var);
            for (char c : v.text)
                if (c < 0x21 || c > 0x7E) fail("an identifier not printable", var);
            continue;
        }
        if (!std::isfinite(v.number)) fail("a value not finite", var);
        if (info->form == host::Form::Integer &&
            (v.number != std::floor(v.number) || v.number < -2147483648.0 || v.number > 4294967295.0))
            fail("an integer variable given no 32-bit whole number", var);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init_once();
    static sim::Host& host = [] () -> sim::Host& {
        static sim::Host h;
        sim::start(h, sim::default_scenario(), 1.0);
        return h;
    }();
    static const std::set<uint32_t> every_sent = [] {
        std::set<uint32_t> vars;
        size_t n = 0;
        const fg::Row* rows = fg::table(&n);
        for (size_t i = 0; i < n; ++i)
            for (const auto& s : fg::sent_columns())
                if (s == rows[i].node) vars.insert(rows[i].var);
        return vars;
    }();

    FuzzedDataProvider in(data, size);
    std::string text;
    if (in.ConsumeBool()) {
        double t = 0;
        text = fuzz::flightgear_lines(in, t);
    } else {
        text = in.ConsumeRemainingBytesAsString();
    }
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const fg::Reading r = fg::read_line(rest.substr(0, end));
        check(r);
        if (r.parsed) {
            fg::apply(host, r.values);
            for (const std::set<uint32_t>& changed : {every_sent, std::set<uint32_t>{}}) {
                const std::string back = fg::send_line(host, changed, r.fields);
                if (back.empty() || back.back() != '\n') fail("a line back without its end", 0);
                size_t commas = 0;
                for (char c : back.substr(0, back.size() - 1)) {
                    if (c == '\n') fail("a line back of more than one line", 0);
                    commas += c == ',';
                }
                if (commas + 1 != fg::sent_columns().size()) fail("a line back with the wrong field count", 0);
            }
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
