// FlightGear's lines, as raw bytes or built field by field: each read, its
// values checked against the forms the catalogue gives them, written into
// a host, and what the panels would send back from it: each key's property
// settings and the autopilot's lock sets.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/simvars.h"
#include "sim/flightgear.h"
#include "sim/scenario.h"
#include "tests/fuzz/flightgear_input.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

namespace fg = sim::flightgear;

// Prints the reason and traps, so the fuzzer stops and keeps the input. The key checks pass a key
// id as `var`, and checks with no variable to name pass 0.
[[noreturn]] void fail(const char* what, uint32_t var) {
    std::fprintf(stderr, "flightgear_line: %s (variable %u)\n", what, var);
    __builtin_trap();
}

void check(const fg::Reading& r) {
    if (!r.parsed) {
        if (!r.values.empty() || r.error.empty()) fail("an unread line gave values or no reason", 0);
        return;
    }
    // Settled before the loop below, so a problem's column is in effect bounded by the catalogue's
    // columns too.
    if (r.fields.size() != fg::columns().size()) fail("a line read with the wrong field count", 0);
    for (const auto& p : r.problems)
        if (p.column >= r.fields.size() || p.what.empty()) fail("a problem without its column or reason", 0);
    for (const auto& [var, v] : r.values) {
        const host::SimVarInfo* info = host::simvar_info(var);
        if (!info) fail("a value for no catalogue variable", var);
        // Compares two booleans, so text for a numeric variable fails just as a number for a text
        // one does.
        if ((info->form == host::Form::Text) != v.is_text) fail("a value in the wrong form", var);
        if (v.is_text) {
            if (v.text.size() > 8) fail("an identifier longer than 8", var);
            // Space (0x20) is refused, and bytes from 0x80 up fail whether char is signed or not.
            // An empty identifier passes.
            for (char c : v.text)
                if (c < 0x21 || c > 0x7E) fail("an identifier not printable", var);
            continue;
        }
        if (!std::isfinite(v.number)) fail("a value not finite", var);
        // The range joins signed and unsigned 32 bits: -1 and 4294967295 both pass, 0.5 fails
        // because its floor is 0.
        if (info->form == host::Form::Integer &&
            (v.number != std::floor(v.number) || v.number < -2147483648.0 || v.number > 4294967295.0))
            fail("an integer variable given no 32-bit whole number", var);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init_once();
    // One host serves the whole process, so values applied by earlier lines and inputs stay in it
    // and a failure can depend on them.
    static sim::Host& host = [] () -> sim::Host& {
        static sim::Host h;
        sim::start(h, sim::default_scenario(), 1.0);
        return h;
    }();
    // The keys that set properties in FlightGear, found once.
    static const std::vector<uint32_t> sending_keys = [] {
        std::vector<uint32_t> keys;
        for (uint32_t key = 0x10000; key < 0x10400; ++key)
            if (!fg::sent_vars_of_key(key).empty()) keys.push_back(key);
        return keys;
    }();
    static const std::set<std::string> sent(fg::sent_properties().begin(), fg::sent_properties().end());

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
        // Without a newline `end` is npos and substr takes all that is left. A '\r' before the
        // newline stays in the line.
        const fg::Reading r = fg::read_line(rest.substr(0, end));
        check(r);
        if (r.parsed) {
            // Applied before the settings are asked for, since sets_for_key works from the host.
            fg::apply(host, r.values);
            for (uint32_t key : sending_keys)
                for (const auto& [node, value] : fg::sets_for_key(host, key)) {
                    if (!sent.count(node)) fail("a setting of a property the panels do not send", key);
                    const std::string line = fg::set_command(node, value);
                    // The size test comes first because size() - 2 would wrap on a shorter string.
                    if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0)
                        fail("a setting without its line end", key);
                    // In "ab\r\n" the first break is at 2, which is size 4 less 2; a break inside
                    // the value would come earlier.
                    if (line.find_first_of("\r\n") != line.size() - 2) fail("a setting of more than one line", key);
                }
            const fg::Locks locks = fg::locks_of(r, fg::Locks{});
            for (uint32_t key = 0x10000; key < 0x10400; ++key)
                if (fg::is_mode_key(key))
                    for (const auto& [var, v] : fg::lock_values(fg::next_locks(key, locks)))
                        if (!host::simvar_info(var) || v.is_text) fail("a lock lighting no catalogue flag", var);
        }
        // Needed to end the loop: npos + 1 wraps to 0, so nothing would be removed and the last
        // line would repeat forever.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
