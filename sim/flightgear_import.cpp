#include "sim/flightgear_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "host/ids.h"
#include "host/simvars.h"
#include "sim/limits.h"
#include "sim/scenario.h"
#include "sim/text.h"

namespace sim::flightgear {
namespace {

using nlohmann::json;

constexpr size_t kShownWarnings = 20;  // then only their count

// A decade below a millionth of the property's accepted range, in the raw
// form: an altitude to 0.1 ft, an attitude to 0.0001 degrees.
double step_of(const Row& r) {
    const double step = (r.hi - r.lo) * 1e-6 * std::fabs(r.factor);
    return step > 0 ? std::pow(10.0, std::floor(std::log10(step))) : 0;
}

bool stepped(uint32_t var) {
    const host::SimVarInfo* info = host::simvar_info(var);
    return !info || info->form == host::Form::Integer || info->form == host::Form::Flag;
}

// A number as JSON: whole ones without a fraction, others the shortest
// text that reads back the same.
std::string number_text(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : v);
        return buf;
    }
    return json(v).dump();
}

std::string fixed_text(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::string show(const std::string& field) {
    return json(field.size() > 40 ? field.substr(0, 40) + "..." : field).dump();
}

std::string seconds_text(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", t);
    return buf;
}

}  // namespace

double Import::resolution(uint32_t var) {
    if (stepped(var)) return 0;  // whole numbers and flags, exactly
    size_t n = 0;
    const Row* rows = table(&n);
    for (size_t i = 0; i < n; ++i)
        if (rows[i].var == var && rows[i].conv == Conv::Linear) return step_of(rows[i]);
    return 0;
}

Import::Import(std::string file, Warn warn) : file_(std::move(file)), warn_(std::move(warn)) {
    size_t n = 0;
    const Row* rows = table(&n);
    for (size_t i = 0; i < n; ++i) {
        if (rows[i].conv == Conv::Text) continue;
        if (std::any_of(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.var == rows[i].var; }))
            continue;
        // Stepped as the timeline plays it; a real given by a flag is
        // interpolated too, and kept exactly.
        Track t;
        t.var = rows[i].var;
        t.stepped = stepped(t.var);
        t.step = resolution(t.var);
        t.decimals = t.step > 0 ? std::max(0, static_cast<int>(-std::floor(std::log10(t.step) + 0.5))) : 0;
        tracks_.push_back(t);
    }
    // The description, with room for any count of lines and seconds.
    tail_bound_ = json("Flight recorded from FlightGear (" + valid_utf8(file_) + ", 18446744073709551615 lines, " +
                       std::string(40, '9') + " s)")
                      .dump()
                      .size() +
                  64;
}

[[noreturn]] void Import::too_large(const std::string& what) const {
    throw ScenarioError(file_ + ": line " + std::to_string(line_no_) + ": the scenario would have " + what +
                        ", more than render and serve read; import a shorter capture (this one passes it " +
                        seconds_text(last_t_) + " s after its first line)");
}

// The scenario up to its keys, once the first line is known: its values
// over the built-in cruise's aircraft constants and cockpit settings
// (display power, lights); what the capture does not give of the flight is
// absent, as on the live link, never the cruise's.
void Import::start(const Reading& r) {
    const json base = json::parse(default_scenario_text());
    json simvars = base.value("simvars", json::object());
    for (const auto& [var, v] : r.values) simvars[std::to_string(var)] = v.is_text ? json(v.text) : json(v.number);
    const auto real_of = [&](uint32_t var) {
        const auto it = simvars.find(std::to_string(var));
        return it != simvars.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    const double course = real_of(host::NAV1_COURSE_DEG), heading = real_of(host::HEADING_DEG);
    for (uint32_t var : absent_vars(r)) {
        const Value v = absent_value(var, course, heading);
        simvars[std::to_string(var)] = v.is_text ? json(v.text) : json(v.number);
    }
    out_ = "{\"simvars\": " + simvars.dump();
    for (const char* section : {"named", "published", "gps"})
        if (base.contains(section)) out_ += std::string(",\n \"") + section + "\": " + base[section].dump();
    out_ += ",\n \"timeline\": {\"loop\": false, \"keys\": [";
}

void Import::write_key(double t, const std::vector<Point>& points) {
    if (points.empty()) return;
    if (keys_ + 1 > limits::kMaxTimelineKeys) too_large("more than " + std::to_string(limits::kMaxTimelineKeys) + " keys");
    std::string key = keys_ ? ",\n  {\"t\": " : "\n  {\"t\": ";
    key += number_text(t) + ", \"simvars\": {";
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        key += (i ? ", \"" : "\"") + std::to_string(p.var) + "\": ";
        key += p.track->step > 0 ? fixed_text(p.value, p.track->decimals) : number_text(p.value);
    }
    key += "}}";
    if (out_.size() + key.size() + tail_bound_ > limits::kMaxScenarioBytes)
        too_large("more than " + std::to_string(limits::kMaxScenarioBytes >> 20) + " MiB");
    out_ += key;
    ++keys_;
}

void Import::add(std::string_view line) {
    ++line_no_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    const std::string where = file_ + ": line " + std::to_string(line_no_);
    const Reading r = read_line(line);
    if (!r.parsed) throw ScenarioError(where + ": " + r.error);
    auto field = [&](size_t column) {
        return "field " + std::to_string(column + 1) + " (" + columns()[column] + ")";
    };
    auto warn = [&](const std::string& text) {
        if (warned_++ < kShownWarnings && warn_) warn_(text);
    };
    // A value that cannot be used is left out, as the live link leaves it;
    // a line without a usable time cannot be keyed at all.
    for (const Problem& p : r.problems) {
        if (p.column == 0) {
            ++lines_left_out_;
            return warn(where + ": " + field(0) + ": " + p.what + "; the line is left out");
        }
        ++left_out_;
        warn(where + ": " + field(p.column) + ": " + p.what + "; the line is taken without it");
    }
    if (lines_ == 0) t0_ = r.time;
    const double t = r.time - t0_;
    // FlightGear repeats its line while the flight model is paused or
    // starting: the time stands still. Going back is no flight of ours.
    if (t == last_t_) return;
    if (!(t > last_t_))
        throw ScenarioError(where + ": " + field(0) + ": time " + show(r.fields[0]) + " does not follow the line before");
    if (t > limits::kMaxTimelineSeconds)
        throw ScenarioError(where + ": " + field(0) + ": time " + show(r.fields[0]) + " is more than " +
                            number_text(limits::kMaxTimelineSeconds) + " s after the first line, longer than a timeline may be");
    last_t_ = t;
    // Keyed at the time itself, written to the last digit it needs: however
    // close two lines are, their keys follow in order.
    if (lines_++ == 0) start(r);

    current_.clear();
    for (Track& tr : tracks_) {
        const auto it = r.values.find(tr.var);
        if (it == r.values.end() || it->second.is_text) {
            // Absent: a real's latest point closes its run; the next one starts afresh.
            if (tr.present && tr.open) previous_.push_back({tr.var, tr.vb, &tr});
            tr.present = tr.open = false;
            continue;
        }
        double v = it->second.number;
        if (tr.step > 0) v = std::round(v / tr.step) * tr.step;
        if (!tr.present || (tr.stepped && v != tr.value)) {
            current_.push_back({tr.var, v, &tr});
            tr.present = true;
            tr.value = tr.va = v;
            tr.ta = t;
            tr.open = false;
            continue;
        }
        if (tr.stepped) continue;
        const double half = tr.step / 2;
        if (tr.open && !((v - tr.va) / (t - tr.ta) >= tr.lo && (v - tr.va) / (t - tr.ta) <= tr.hi)) {
            // The line from the key through here misses a point between:
            // the latest point becomes a key.
            previous_.push_back({tr.var, tr.vb, &tr});
            tr.ta = tr.tb;
            tr.va = tr.vb;
            tr.open = false;
        }
        const double lo = (v - half - tr.va) / (t - tr.ta), hi = (v + half - tr.va) / (t - tr.ta);
        tr.lo = tr.open ? std::max(tr.lo, lo) : lo;
        tr.hi = tr.open ? std::min(tr.hi, hi) : hi;
        tr.tb = t;
        tr.vb = v;
        tr.open = true;
    }
    write_key(previous_t_, previous_);
    previous_.swap(current_);
    previous_t_ = t;
}

std::string Import::finish() {
    if (lines_ == 0) throw ScenarioError(file_ + ": no lines");
    for (Track& tr : tracks_)
        if (tr.present && tr.open) previous_.push_back({tr.var, tr.vb, &tr});
    write_key(previous_t_, previous_);
    previous_.clear();
    if (left_out_ + lines_left_out_ > 0 && warn_) {
        if (warned_ > kShownWarnings)
            warn_(file_ + ": " + std::to_string(warned_ - kShownWarnings) + " more like these");
        warn_(file_ + ": " + std::to_string(left_out_) + " values and " + std::to_string(lines_left_out_) +
              " lines left out");
    }
    out_ += "\n ]},\n \"description\": " +
            json("Flight recorded from FlightGear (" + valid_utf8(file_) + ", " + std::to_string(lines_) + " lines, " +
                 seconds_text(last_t_) + " s)")
                .dump() +
            "}\n";
    return std::move(out_);
}

std::string import_capture(std::string_view text, const std::string& file, const Warn& warn) {
    Import im(file, warn);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        im.add(text.substr(start, end - start));
        start = end + 1;
    }
    return im.finish();
}

std::string import_capture_file(const std::string& path, const Warn& warn) {
    Import im(path, warn);
    std::string partial;
    read_input_file(path, [&](std::string_view piece) {
        for (;;) {
            const size_t end = piece.find('\n');
            if (end == std::string_view::npos) break;
            partial.append(piece.substr(0, end));
            im.add(partial);
            partial.clear();
            piece.remove_prefix(end + 1);
        }
        partial.append(piece);
        // No line of ours is this long: it is refused without waiting for its end.
        if (partial.size() > 65536) im.add(partial);
    });
    if (!partial.empty()) im.add(partial);
    return im.finish();
}

}  // namespace sim::flightgear
