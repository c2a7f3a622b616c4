/*
 * Turns a scenario's keyframes into one track per variable and plays them into the host.
 * parse_timeline checks the JSON as it reads and establishes the strictly increasing key times
 * that values_at relies on for its search and its division. Playing goes through apply, which
 * samples the tracks at a run time; start_timeline calls it once at time 0 and then from a frame
 * hook that adds up the frame steps. Sampling changes nothing in the timeline, so run times can be
 * asked for in any order.
 */
#include "sim/timeline.h"

#include <algorithm>
#include <cmath>

#include "host/num.h"
#include "host/simvars.h"
#include "sim/host.h"
#include "sim/scenario.h"
#include "sim/json_check.h"
#include "sim/limits.h"

namespace sim {
namespace {

using nlohmann::json;

constexpr size_t kMaxKeys = limits::kMaxTimelineKeys;
constexpr double kMaxTime = limits::kMaxTimelineSeconds;

using json_check::fail;
using json_check::show;

// Whole numbers print without a fraction, so messages say 3600 and not 3600.0. The 1e15 bound
// keeps the conversion to 64 bits in range.
std::string show(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(host::trunc_i64(v));
    return json(v).dump();
}

bool stepped_form(host::Form form) { return form == host::Form::Integer || form == host::Form::Flag; }

}  // namespace

double Timeline::local_time(double t) const {
    // Written as a negation so that NaN, like zero and negative times, gives 0.
    if (!(t > 0)) return 0;
    // With a period of 10, run time 23 becomes 3 and run time 10 becomes 0, so a looping timeline
    // is back at its start exactly on its last key's time.
    if (loop && period > 0) return std::fmod(t, period);
    return t;
}

std::map<uint32_t, double> Timeline::values_at(double t) const {
    const double lt = local_time(t);
    std::map<uint32_t, double> out;
    for (const Track& track : tracks) {
        const auto& p = track.points;
        if (p.empty()) continue;
        double v;
        if (lt <= p.front().t) {
            v = p.front().value;
        } else if (lt >= p.back().t) {
            v = p.back().value;
        } else {
            // First point after lt; the segment is [next - 1, next).
            const auto next = std::upper_bound(p.begin(), p.end(), lt,
                                               [](double x, const Point& q) { return x < q.t; });
            // Times at or beyond either end were handled above, so `next` is neither the first
            // point nor the end and both neighbours exist.
            const Point& a = *(next - 1);
            const Point& b = *next;
            // Between keys (10, 100) and (20, 200), time 15 gives 150, or 100 on a stepped track.
            // Strictly increasing key times keep the divisor above zero.
            v = track.stepped ? a.value : a.value + (b.value - a.value) * ((lt - a.t) / (b.t - a.t));
        }
        out[track.id] = v;
    }
    return out;
}

void Timeline::apply(Host& host, double t) const {
    // Flags, and ids the host has no information for, are written as reals; only the Integer form
    // takes the 32-bit path.
    for (const auto& [id, v] : values_at(t)) {
        const host::SimVarInfo* info = host::simvar_info(id);
        if (info && info->form == host::Form::Integer)
            // Unsigned values above 2^31 keep their bit pattern, as in the scenario's simvars.
            host.set_int(id, static_cast<int32_t>(static_cast<uint32_t>(host::trunc_i64(v))));
        else
            host.set_real(id, v);
    }
}

Timeline parse_timeline(const json& j, const std::string& file) {
    if (!j.is_object())
        fail(file, "timeline", "expected an object with \"keys\" (and \"loop\"), got " + show(j));
    Timeline tl;
    // Points into `j` and is examined after the loop, so "loop" and "keys" may come in either
    // order.
    const json* keys = nullptr;
    for (const auto& [key, v] : j.items()) {
        if (key == "loop") {
            if (!v.is_boolean()) fail(file, "timeline.loop", "expected true or false, got " + show(v));
            tl.loop = v.get<bool>();
        } else if (key == "keys") {
            keys = &v;
        } else {
            fail(file, "timeline." + key, "unknown field (expected keys or loop)");
        }
    }
    if (!keys) fail(file, "timeline.keys", "missing");
    if (!keys->is_array() || keys->empty())
        fail(file, "timeline.keys", "expected a non-empty list of keys, got " + show(*keys));
    if (keys->size() > kMaxKeys)
        fail(file, "timeline.keys", "at most " + std::to_string(kMaxKeys) + " keys, got " + std::to_string(keys->size()));

    // Holds positions in tl.tracks rather than pointers, because adding a track may move the
    // vector's elements.
    std::map<uint32_t, size_t> track_of;
    // Starts below zero so that a first key at t = 0 passes the increasing-order check.
    double last_t = -1;
    for (size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        const std::string where = "timeline.keys[" + std::to_string(i) + "]";
        if (!k.is_object()) fail(file, where, "expected an object with t and simvars, got " + show(k));
        if (!k.contains("t")) fail(file, where + ".t", "missing");
        for (const auto& [key, v] : k.items())
            if (key != "t" && key != "simvars") fail(file, where + "." + key, "unknown field (expected t or simvars)");
        const json& tj = k["t"];
        if (!tj.is_number()) fail(file, where + ".t", "expected seconds, got " + show(tj));
        const double t = tj.get<double>();
        if (!(t >= 0 && t <= kMaxTime))
            fail(file, where + ".t", "expected seconds from 0 to " + show(kMaxTime) + ", got " + show(tj));
        if (t <= last_t)
            fail(file, where + ".t", "expected key times in increasing order, got " + show(tj) + " after " + show(last_t));
        last_t = t;
        // A key without simvars still counts for time, since last_t is already set: a final {"t":
        // 60} makes a loop last 60 seconds.
        if (!k.contains("simvars")) continue;
        const json& vars = k["simvars"];
        if (!vars.is_object())
            fail(file, where + ".simvars", "expected an object keyed by sim variable name or id, got " + show(vars));
        // Starts empty for each key, so a variable may return in later keys.
        std::map<uint32_t, std::string> seen;
        for (const auto& [key, v] : vars.items()) {
            const std::string field = where + ".simvars.\"" + key + "\"";
            const host::SimVarInfo& info = sim_variable_once(key, file, field, seen, "keyed");
            const uint32_t id = info.id;
            if (id == host::SIM_CLOCK_S)
                fail(file, field, "the simulation clock runs with the frames and cannot be keyed");
            if (info.form == host::Form::Text)
                fail(file, field, "sim variable " + key + " (" + info.meaning + ") is text and cannot be keyed");
            if (!v.is_number())
                fail(file, field, "sim variable " + key + " (" + info.meaning + ") takes a number, got " + show(v));
            const double d = v.get<double>();
            if (!std::isfinite(d)) fail(file, field, "expected a finite number, got " + show(v));
            // The range joins signed and unsigned 32-bit values; apply stores 4294967295 with the
            // same bits as -1.
            if (info.form == host::Form::Integer && (d != std::floor(d) || d < -2147483648.0 || d > 4294967295.0))
                fail(file, field, "sim variable " + key + " takes a 32-bit integer, got " + show(v));
            // The size before the push is the index the new track will get; for a known id,
            // emplace keeps the earlier index.
            auto [it, added] = track_of.emplace(id, tl.tracks.size());
            if (added) {
                Timeline::Track track;
                track.id = id;
                track.stepped = stepped_form(info.form);
                tl.tracks.push_back(std::move(track));
            }
            tl.tracks[it->second].points.push_back({t, d});
        }
    }
    tl.period = last_t;
    // A single key at t = 0 leaves a period of 0, which gives local_time nothing to wrap by.
    if (tl.loop && !(tl.period > 0))
        fail(file, "timeline.loop", "a looping timeline needs a last key after t = 0");
    return tl;
}

void start_timeline(Host& host, const Timeline& timeline) {
    // An empty timeline returns before set_frame_hook, so the host's hook is left as it was.
    if (timeline.empty()) return;
    timeline.apply(host, 0);
    // The hook owns a copy of the timeline and its own clock, so the caller's object need not
    // outlive this call. Time advances before the values are written: with steps of 0.5 the first
    // frame gets the values at 0.5.
    host.set_frame_hook([timeline, elapsed = 0.0](Host& h, double dt) mutable {
        elapsed += dt;
        timeline.apply(h, elapsed);
    });
}

}  // namespace sim
