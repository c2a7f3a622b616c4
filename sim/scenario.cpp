/*
 * Reads a scenario from JSON text, refuses what it cannot accept, and drives a host with the
 * result. The text first passes a nesting scan and a strict parse; parse_scenario then hands each
 * section to its own reader, and the first bad field ends the reading with a message naming the
 * file and field. Published values out of range only add warnings. check_budget weighs a parsed
 * scenario's pixels and frames without needing a host. start fills a host in a fixed order around
 * its load, and run_step then carries out one step at a time.
 */
#include "sim/scenario.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string_view>

#include "draw/canvas.h"
#include "host/ids.h"
#include "host/num.h"
#include "host/published.h"
#include "host/simvars.h"
#include "module/gauges.h"
#include "sim/json_check.h"
#include "sim/limits.h"
#include "sim/output.h"
#include "sim/text.h"

namespace sim {
namespace {

using nlohmann::json;

// The included file supplies the string literal that completes this declaration.
const char* const kDefaultText =
#include "default_scenario.inc"
    ;

using json_check::fail;
using json_check::show;

// Takes whole and fractional numbers alike; a boolean or a number in quotes is refused. fail does
// not return, so the value is read only once its type is known.
double number(const json& v, const std::string& file, const std::string& field) {
    if (!v.is_number()) fail(file, field, "expected a number, got " + show(v));
    return v.get<double>();
}

// The catalogue name a mistyped key most likely meant, or null when none is
// close: the nearest name that holds the key ("HEADING"), else one a few
// letters off.
const char* nearest_name(const std::string& key) {
    // The length bound keeps a huge key from costing an edit distance against every catalogue
    // name.
    if (key.empty() || key.size() > 64) return nullptr;
    // Names are capitals: a key is compared in capitals too.
    std::string upper = key;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // One pass keeps two candidates: the closest name that contains the key, and the closest name
    // of all. The first wins whenever it exists, because a full name may be many edits away from a
    // short but correct part of it.
    const char *holding = nullptr, *nearest = nullptr;
    size_t holding_distance = 0, nearest_distance = 0;
    for (const host::NamedId& n : host::SIM_VARIABLE_NAMES) {
        const size_t d = edit_distance(upper, n.name);
        // Fewer than three letters would be found inside too many names to be a useful hint.
        if (upper.size() >= 3 && std::string_view(n.name).find(upper) != std::string_view::npos &&
            (!holding || d < holding_distance))
            holding = n.name, holding_distance = d;
        if (!nearest || d < nearest_distance) nearest = n.name, nearest_distance = d;
    }
    if (holding) return holding;
    // The allowance grows with the key: 6 letters allow 2 edits, 12 allow 4. Beyond it no hint is
    // given.
    return nearest_distance <= std::max<size_t>(2, upper.size() / 3) ? nearest : nullptr;
}

// Nine digits at most, so the largest value, 999999999, fits 32 bits and std::stoul cannot
// overflow. Signs, spaces and fractions are refused by the digit test.
uint32_t parse_id(const std::string& key, const std::string& file, const std::string& field) {
    if (key.empty() || key.size() > 9 || key.find_first_not_of("0123456789") != std::string::npos)
        fail(file, field, "\"" + key + "\" is not a number");
    return static_cast<uint32_t>(std::stoul(key));
}

void parse_simvars(const json& j, const std::string& file, const std::string& where,
                   std::map<uint32_t, SimvarSetting>& out) {
    if (!j.is_object()) fail(file, where, "expected an object keyed by sim variable name or id, got " + show(j));
    // Maps each id to the key that set it. The same variable given once by name and once by id
    // makes two different JSON keys, which the parser's duplicate test cannot catch.
    std::map<uint32_t, std::string> seen;
    for (const auto& [key, v] : j.items()) {
        const std::string field = where + ".\"" + key + "\"";
        const host::SimVarInfo& info = sim_variable_once(key, file, field, seen, "set");
        SimvarSetting s;
        if (info.form == host::Form::Text) {
            if (!v.is_string())
                fail(file, field, "sim variable " + key + " (" + info.meaning + ") takes a string, got " + show(v));
            s.is_text = true;
            s.text = v.get<std::string>();
        } else {
            if (!v.is_number())
                fail(file, field, "sim variable " + key + " (" + info.meaning + ") takes a number, got " + show(v));
            s.number = v.get<double>();
            // The range joins signed and unsigned 32-bit values, from -2147483648 to 4294967295,
            // since a variable may be written either way; set_simvars folds both into the same 32
            // bits. The comparison with floor refuses fractions such as 1.5.
            if (info.form == host::Form::Integer &&
                (s.number != std::floor(s.number) || s.number < -2147483648.0 || s.number > 4294967295.0))
                fail(file, field, "sim variable " + key + " takes a 32-bit integer, got " + show(v));
        }
        out[info.id] = s;
    }
}

std::vector<std::pair<std::string, double>> parse_named(const json& j, const std::string& file,
                                                        const std::string& where) {
    if (!j.is_object()) fail(file, where, "expected an object keyed by name, got " + show(j));
    // The JSON library keeps object keys sorted, so the pairs come out in name order, not in the
    // order of the file.
    std::vector<std::pair<std::string, double>> out;
    for (const auto& [key, v] : j.items()) {
        if (key.empty()) fail(file, where, "empty variable name");
        out.emplace_back(key, number(v, file, where + ".\"" + key + "\""));
    }
    return out;
}

std::vector<std::pair<std::string, double>> parse_published(const json& j, const std::string& file,
                                                            const std::string& where) {
    // parse_named checks the shape and the numbers; here each name must also be in the catalogue.
    // A value outside its range passes and is left to warn_ranges.
    auto out = parse_named(j, file, where);
    for (const auto& [name, v] : out)
        if (!host::published_info(name.c_str()))
            fail(file, where + ".\"" + name + "\"", "unknown published variable \"" + name + "\"");
    return out;
}

std::map<uint32_t, bool> parse_windows(const json& j, const std::string& file, const std::string& where) {
    if (!j.is_object()) fail(file, where, "expected an object keyed by window id, got " + show(j));
    std::map<uint32_t, bool> out;
    for (const auto& [key, v] : j.items()) {
        const std::string field = where + ".\"" + key + "\"";
        const uint32_t id = parse_id(key, file, field);
        // Besides true and false, the integers 0 and 1 are taken. 1.0 is refused, because the
        // library holds it as a floating-point number.
        if (v.is_boolean())
            out[id] = v.get<bool>();
        else if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1))
            out[id] = v.get<int64_t>() == 1;
        else
            fail(file, field, "expected true or false, got " + show(v));
    }
    return out;
}

std::vector<PlacementSetup> parse_placements(const json& j, const std::string& file) {
    if (!j.is_array()) fail(file, "placements", "expected a list, got " + show(j));
    // Checked before the entries are read, so an overlong list costs no further work.
    if (j.size() > limits::kMaxPlacements)
        fail(file, "placements",
             "at most " + std::to_string(limits::kMaxPlacements) + " placements, got " + std::to_string(j.size()));
    std::vector<PlacementSetup> out;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& p = j[i];
        const std::string where = "placements[" + std::to_string(i) + "]";
        if (!p.is_object()) fail(file, where, "expected an object, got " + show(p));
        PlacementSetup s;
        // The gauge is settled before the loop over the other fields, whose order in the file
        // therefore does not matter; the loop then skips it.
        if (!p.contains("gauge") || !p["gauge"].is_string()) fail(file, where + ".gauge", "missing gauge name");
        s.gauge = gauge_by_name(p["gauge"].get<std::string>());
        if (s.gauge < 0) fail(file, where + ".gauge", "unknown gauge " + show(p["gauge"]));
        for (const auto& [key, v] : p.items()) {
            const std::string field = where + "." + key;
            if (key == "gauge") continue;
            if (key == "param") {
                if (!v.is_string()) fail(file, field, "expected a string, got " + show(v));
                s.param = v.get<std::string>();
            } else if (key == "width" || key == "height") {
                const double d = number(v, file, field);
                // The test is on the value, so 300.0 passes and 300.5 does not. The bound also
                // keeps the cast to int in range.
                if (d < 1 || d > 8192 || d != std::floor(d))
                    fail(file, field, "expected a whole number of pixels from 1 to 8192, got " + show(v));
                (key == "width" ? s.width : s.height) = static_cast<int>(d);
            } else {
                fail(file, field, "unknown field");
            }
        }
        const module::GaugeInfo& info = module::kGaugeInfo[s.gauge];
        // A side left out follows from the other and the design's proportions: for a design of 200
        // x 100, a width of 300 gives a height of 150. With neither side given both stay 0, which
        // stands for the design size.
        if (s.width && !s.height) s.height = host::trunc_i32(std::lround(s.width * double(info.design_height) / info.design_width));
        if (s.height && !s.width) s.width = host::trunc_i32(std::lround(s.height * double(info.design_width) / info.design_height));
        out.push_back(s);
    }
    return out;
}

// Reads the value of a "set" step, which takes the same four kinds of variable as the top level
// and through the same readers, so both places accept the same values. Sections left out stay
// empty and change nothing when applied.
Settings parse_set(const json& set, const std::string& file, const std::string& where) {
    if (!set.is_object()) fail(file, where, "expected an object, got " + show(set));
    Settings out;
    for (const auto& [key, v] : set.items()) {
        const std::string field = where + "." + key;
        if (key == "simvars") {
            parse_simvars(v, file, field, out.simvars);
        } else if (key == "named") {
            out.named = parse_named(v, file, field);
        } else if (key == "published") {
            out.published = parse_published(v, file, field);
        } else if (key == "windows") {
            out.windows = parse_windows(v, file, field);
        } else {
            fail(file, field, "unknown section (expected simvars, named, published or windows)");
        }
    }
    return out;
}

// Fails on any field of `obj` not in `allowed`.
void only_fields(const json& obj, std::initializer_list<const char*> allowed, const std::string& file,
                 const std::string& where, const std::string& expected) {
    // Refusing unknown fields turns a misspelt optional one, such as "hold", into a message
    // instead of a silent default.
    for (const auto& [key, v] : obj.items()) {
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (!known) fail(file, where + "." + key, "unknown field (expected " + expected + ")");
    }
}

Step parse_click(const json& c, const std::string& file, const std::string& where) {
    Step step;
    step.kind = Step::Click;
    if (!c.is_object()) fail(file, where, "expected an object, got " + show(c));
    only_fields(c, {"gauge", "x", "y", "hold"}, file, where, "gauge, x, y or hold");
    if (!c.contains("gauge") || !c["gauge"].is_string()) fail(file, where + ".gauge", "missing gauge name");
    step.gauge = c["gauge"].get<std::string>();
    if (gauge_by_name(step.gauge) < 0) fail(file, where + ".gauge", "unknown gauge " + show(c["gauge"]));
    for (const char* axis : {"x", "y"}) {
        const std::string f = where + "." + axis;
        if (!c.contains(axis)) fail(file, f, "missing");
        const double d = number(c[axis], file, f);
        // The size bound comes before the cast, since converting a double beyond the range of int
        // is undefined.
        if (d != std::floor(d) || std::fabs(d) > 1e6) fail(file, f, "expected a whole pixel, got " + show(c[axis]));
        (axis[0] == 'x' ? step.x : step.y) = static_cast<int>(d);
    }
    const module::GaugeInfo& info = module::kGaugeInfo[gauge_by_name(step.gauge)];
    // Points are in design pixels, whatever size the placement has. The far edges are excluded: a
    // design 200 wide takes x from 0 to 199.
    if (step.x < 0 || step.y < 0 || step.x >= info.design_width || step.y >= info.design_height)
        fail(file, where,
             "point (" + std::to_string(step.x) + ", " + std::to_string(step.y) + ") lies outside " + step.gauge +
                 " (" + std::to_string(info.design_width) + " x " + std::to_string(info.design_height) + ")");
    if (c.contains("hold")) {
        // Without a "hold" the step keeps the default that Step itself gives.
        step.hold = number(c["hold"], file, where + ".hold");
        if (step.hold < 0 || step.hold > 3600)
            fail(file, where + ".hold", "expected 0 to 3600 seconds, got " + show(c["hold"]));
    }
    return step;
}

// The caller has already found "frames" in the object; indexing a constant JSON object with an
// absent key is not allowed.
Step parse_frames(const json& s, const std::string& file, const std::string& where) {
    Step step;
    step.kind = Step::Frames;
    only_fields(s, {"frames", "dt"}, file, where, "frames and dt");
    const double n = number(s["frames"], file, where + ".frames");
    if (n < 1 || n > limits::kMaxStepFrames || n != std::floor(n))
        fail(file, where + ".frames",
             "expected a frame count from 1 to " + std::to_string(limits::kMaxStepFrames) + ", got " + show(s["frames"]));
    step.frames = static_cast<int>(n);
    if (s.contains("dt")) {
        step.dt = number(s["dt"], file, where + ".dt");
        // Written as a negation so that a NaN would fail as well. Zero is refused, while any
        // positive step up to 60 s passes.
        if (!(step.dt > 0 && step.dt <= 60))
            fail(file, where + ".dt", "expected a time step above 0 and at most 60 s, got " + show(s["dt"]));
    }
    return step;
}

std::vector<Step> parse_steps(const json& j, const std::string& file) {
    if (!j.is_array()) fail(file, "steps", "expected a list, got " + show(j));
    std::vector<Step> out;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& s = j[i];
        const std::string where = "steps[" + std::to_string(i) + "]";
        if (!s.is_object()) fail(file, where, "expected an object, got " + show(s));
        // A step does one thing: naming two kinds would silently drop one.
        const char* kind = nullptr;
        // Runs through all three kinds even after a match, so that a second one in the same step
        // is noticed and named.
        for (const char* k : {"frames", "click", "set"})
            if (s.contains(k)) {
                if (kind) fail(file, where + "." + k, std::string("a step is one of frames, click or set, and this one is already ") + kind);
                kind = k;
            }
        // Also the answer for an empty object or one with only misspelt fields.
        if (!kind) fail(file, where, "expected one of frames, click or set");
        const std::string kind_s = kind;
        if (kind_s == "frames") {
            out.push_back(parse_frames(s, file, where));
        } else if (kind_s == "click") {
            // The step object holds the click and nothing else; the gauge, point and hold belong
            // to the inner object, which parse_click checks itself.
            only_fields(s, {"click"}, file, where, "click alone");
            out.push_back(parse_click(s["click"], file, where + ".click"));
        } else {
            only_fields(s, {"set"}, file, where, "set alone");
            Step step;
            step.kind = Step::Set;
            step.set = parse_set(s["set"], file, where + ".set");
            out.push_back(std::move(step));
        }
    }
    return out;
}

std::string position(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Where arrays and objects first nest deeper than the bound, or npos. Read
// before parsing, so no reader (nor a message) ever walks a deeper value.
size_t too_deep_at(const std::string& text) {
    // Unbalanced text may take this below zero; that is no error here, as the parser reports it
    // later.
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Brackets inside strings are text and must not count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a bound of 64, the 64th open bracket still passes and the 65th gives its
            // offset.
            if (++depth > limits::kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// Builds the value as the library does, and also refuses a key repeated in
// one object (the library would keep only the last), keeps the position
// and text of any parser error (numbers beyond double range among them)
// and the field being read when it came.
class StrictParser : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<json>;
    // The false turns off the base class's exceptions, so an error ends the parse with a false
    // result and parse_json words the message. The methods below are not virtual: sax_parse is a
    // template on the handler's type, so it calls these versions, and each must pass its event on
    // to Base for the value to be built.
    explicit StrictParser(json& result) : Base(result, false) {}

    bool start_object(std::size_t n) {
        // Must come before the new level is pushed: the object counts as an element of the list
        // around it, not of itself.
        element();
        // keys_ has one set for each open object, while path_ has a level for each open object or
        // list. end_object must therefore pop both, and end_array only path_.
        keys_.emplace_back();
        path_.push_back({false, -1, {}});
        return Base::start_object(n);
    }
    bool end_object() {
        keys_.pop_back();
        path_.pop_back();
        return Base::end_object();
    }
    bool start_array(std::size_t n) {
        element();
        path_.push_back({true, -1, {}});
        return Base::start_array(n);
    }
    bool end_array() {
        path_.pop_back();
        return Base::end_array();
    }
    bool key(std::string& k) {
        // A key already in this object's set stops the parse by returning false. The same key in
        // another object is fine, as each has its own set.
        if (!keys_.back().insert(k).second) {
            duplicate = k;
            return false;
        }
        path_.back().key = k;
        return Base::key(k);
    }
    // In this and the scalar handlers below, the comma runs element() first, so the list index
    // already names the value when Base stores it.
    bool null() { return element(), Base::null(); }
    bool boolean(bool v) { return element(), Base::boolean(v); }
    bool number_integer(json::number_integer_t v) { return element(), Base::number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return element(), Base::number_unsigned(v); }
    bool number_float(json::number_float_t v, const std::string& t) { return element(), Base::number_float(v, t); }
    bool string(std::string& v) { return element(), Base::string(v); }
    template <class Exception>
    bool parse_error(std::size_t byte, const std::string&, const Exception& e) {
        // The library counts bytes from 1 here; parse_json takes the one off again.
        error_byte = byte;
        error = e.what();
        // Inside an object the value after the last key; inside a list the next element.
        if (!path_.empty() && path_.back().list) ++path_.back().index;
        field = field_name();
        return false;
    }

    std::string duplicate;
    std::string error;
    std::string field;  // where the error came, as the scenario messages name fields
    size_t error_byte = 0;

private:
    // One open object or list on the way to the value being read. A list uses index, which starts
    // at -1 and is raised before each element, so the first is 0; an object uses key, the last one
    // read.
    struct Level {
        bool list;
        int index;
        std::string key;
    };
    void element() {
        if (!path_.empty() && path_.back().list) ++path_.back().index;
    }
    std::string field_name() const {
        std::string out;
        // Joins the open levels into one name. The key "steps", list index 0 and the key "frames"
        // give steps[0].frames; a name under "simvars" gives simvars."NAME". An innermost object
        // with no key read yet adds nothing.
        for (size_t i = 0; i < path_.size(); ++i) {
            const Level& l = path_[i];
            if (l.list) {
                out += "[" + std::to_string(std::max(0, l.index)) + "]";
            } else if (!l.key.empty() || i + 1 < path_.size()) {
                if (!out.empty()) out += ".";
                // Keys that are numbers or variable names are quoted, as the other messages do.
                const bool quoted =
                    i > 0 && !l.key.empty() &&
                    (l.key.find_first_not_of("0123456789") == std::string::npos || keyed_by_name(path_[i - 1]));
                out += quoted ? "\"" + l.key + "\"" : l.key;
            }
        }
        return out;
    }
    // True for the objects whose keys are data and not fields of the format. A list never counts,
    // since its elements have no keys.
    static bool keyed_by_name(const Level& parent) {
        if (parent.list) return false;
        for (const char* k : {"simvars", "named", "published", "windows"})
            if (parent.key == k) return true;
        return false;
    }
    std::vector<std::set<std::string>> keys_;
    std::vector<Level> path_;
};

// The value text that starts at or before `byte`: from the last separator
// to the next one.
std::string token_at(const std::string& text, size_t byte) {
    // Walks back to just after the last separator, then forward over blanks. For {"time": NaN}
    // with the offset anywhere in the last word, start ends on the N and the token is NaN.
    size_t start = std::min(byte, text.size());
    while (start > 0 && std::string_view(":,[{").find(text[start - 1]) == std::string_view::npos) --start;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    size_t end = start;
    // Stops at a separator or blank, and after 40 bytes at the latest, so a message cannot carry a
    // huge piece of the file.
    while (end < text.size() && end - start < 40 && std::string_view(",]} \t\r\n").find(text[end]) == std::string_view::npos)
        ++end;
    return text.substr(start, end - start);
}

json parse_json(const std::string& text, const std::string& file) {
    if (const size_t at = too_deep_at(text); at != std::string::npos)
        throw ScenarioError(file + ": malformed JSON at " + position(text, at) + ": nested deeper than " +
                            std::to_string(limits::kMaxJsonDepth) + " levels");
    json j;
    StrictParser sax(j);
    if (json::sax_parse(text, &sax)) return j;
    // A repeated key also ends the parse with false, but no parser error was recorded for it, so
    // it is answered before the error's position is used.
    if (!sax.duplicate.empty())
        throw ScenarioError(file + ": duplicate key " + json(sax.duplicate).dump() +
                            " (each key may appear once in an object)");
    // From the library's count from 1 to an offset from 0; a 0 stays as it is rather than wrapping
    // around.
    const size_t byte = sax.error_byte > 0 ? sax.error_byte - 1 : 0;
    const std::string where = position(text, byte);
    const std::string field = sax.field.empty() ? "" : sax.field + ": ";
    // Numbers JSON cannot hold get their own words.
    std::string token = token_at(text, byte);
    // The sign and capitals are dropped only for the comparison: -Infinity is matched as infinity,
    // while the message quotes the token as written.
    std::string bare = token;
    if (!bare.empty() && (bare[0] == '-' || bare[0] == '+')) bare.erase(0, 1);
    std::string lower;
    for (char c : bare) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "nan")
        throw ScenarioError(file + ": " + field + token + " is not a number (at " + where +
                            "); JSON has no NaN, give a finite number");
    if (lower == "infinity" || lower == "inf")
        throw ScenarioError(file + ": " + field + token + " is infinite (at " + where +
                            "); JSON has no infinities, give a finite number");
    if (sax.error.find("number overflow") != std::string::npos)
        throw ScenarioError(file + ": " + field + token + " is beyond the largest number a double holds (about 1.8e308, at " +
                            where + ")");
    std::string what = sax.error;
    const size_t colon = what.rfind(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    throw ScenarioError(file + ": malformed JSON at " + where + ": " + field + what);
}

void warn_ranges(Scenario& s, const std::vector<std::pair<std::string, double>>& published, const std::string& where) {
    for (const auto& [name, v] : published) {
        const host::PublishedInfo* info = host::published_info(name.c_str());
        // Both ends of the range count as inside. A value beyond them is kept and will be
        // published; the user only gets a warning.
        if (!info || (v >= info->min && v <= info->max)) continue;
        auto text = [](double d) {
            char buf[32];
            // to_chars writes the shortest text that reads back as the same double, so 0.1 shows
            // as 0.1; 32 bytes are enough for any double in this form.
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
        };
        s.warnings.push_back(s.file + ": " + where + ".\"" + name + "\": " + text(v) + " is outside " +
                             text(info->min) + " to " + text(info->max) + " (" + info->meaning +
                             "); the gauges may draw nothing sensible for it");
    }
}

}  // namespace

// The match is exact, capitals included. The -1 for an unknown name must be tested before the
// result is used as an index into kGaugeInfo.
int gauge_by_name(const std::string& name) {
    for (int g = 0; g < module::GAUGE_COUNT; ++g)
        if (name == module::kGaugeInfo[g].name) return g;
    return -1;
}

const host::SimVarInfo& sim_variable(const std::string& key, const std::string& file, const std::string& field) {
    // A key made of digits alone is an id and is never looked up as a name. More than nine digits
    // skip std::stoul, which could throw, and are reported as unknown.
    if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos) {
        const host::SimVarInfo* info =
            key.size() <= 9 ? host::simvar_info(static_cast<uint32_t>(std::stoul(key))) : nullptr;
        if (!info) fail(file, field, "unknown sim variable id " + key);
        return *info;
    }
    // Names must match exactly; a key in small letters is refused, though nearest_name, which
    // compares in capitals, can then suggest the right one.
    for (const host::NamedId& n : host::SIM_VARIABLE_NAMES)
        if (key == n.name)
            if (const host::SimVarInfo* info = host::simvar_info(n.id)) return *info;
    const char* near = nearest_name(key);
    const std::string hint = near ? std::string("; did you mean ") + near + "?"
                                  : " (expected a name such as PANEL_LIGHTS, or an id)";
    fail(file, field, "unknown sim variable " + show(json(key)) + hint);
}

const host::SimVarInfo& sim_variable_once(const std::string& key, const std::string& file, const std::string& field,
                                          std::map<uint32_t, std::string>& seen, const char* done) {
    const host::SimVarInfo& info = sim_variable(key, file, field);
    // emplace leaves an existing entry alone, so it->second is the key that came first and the
    // message can name it. The caller owns seen and decides how far "once" reaches by how long it
    // keeps the map.
    if (const auto [it, added] = seen.emplace(info.id, key); !added)
        fail(file, field,
             "sim variable " + std::to_string(info.id) + " is already " + done + " here as \"" + it->second + "\"");
    return info;
}

nlohmann::json parse_strict_json(const std::string& text, const std::string& file) { return parse_json(text, file); }

Scenario parse_scenario(const std::string& text, const std::string& file) {
    const json j = parse_json(text, file);
    if (!j.is_object()) fail(file, "(top level)", "expected an object, got " + show(j));
    Scenario s;
    s.file = file;
    // The readers get only their own section and the file name, never the half-filled scenario, so
    // sections may come in any order. A section left out keeps the default of Scenario.
    for (const auto& [key, v] : j.items()) {
        if (key == "simvars") {
            parse_simvars(v, file, "simvars", s.simvars);
        } else if (key == "named") {
            s.named = parse_named(v, file, "named");
        } else if (key == "published") {
            s.published = parse_published(v, file, "published");
        } else if (key == "windows") {
            s.windows = parse_windows(v, file, "windows");
        } else if (key == "placements") {
            s.placements = parse_placements(v, file);
        } else if (key == "time") {
            const double t = number(v, file, "time");
            // Zero is allowed and differs from leaving "time" out, in which case apply_setup does
            // not touch the clock.
            if (!(t >= 0 && t < 1e9)) fail(file, "time", "expected seconds from 0, got " + show(v));
            s.time = t;
        } else if (key == "steps") {
            s.steps = parse_steps(v, file);
        } else if (key == "description" || key == "name") {
            // free text for people
        } else if (key == "timeline") {
            s.timeline = parse_timeline(v, file);
        } else if (key == "gps") {
            s.gps = parse_gps(v, file);
        } else {
            fail(file, key, "unknown section");
        }
    }
    // Runs after all sections have been read, so a scenario with a real error fails without
    // warnings. The values in set steps are checked too, each under the name of its step.
    warn_ranges(s, s.published, "published");
    for (size_t i = 0; i < s.steps.size(); ++i)
        if (s.steps[i].kind == Step::Set)
            warn_ranges(s, s.steps[i].set.published, "steps[" + std::to_string(i) + "].set.published");
    return s;
}

// Hands the file on in pieces of at most 64 KiB, so a caller need not hold it whole. A view is
// valid only during its call, because the buffer is used again. An error may still come after
// pieces have been delivered, so a caller must not treat them as complete until this returns.
void read_input_file(const std::string& path, const std::function<void(std::string_view)>& piece) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw ScenarioError(path + ": cannot open the file: " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw ScenarioError(path + ": is a folder, not a file");
    const std::string too_large = path + ": larger than " + std::to_string(limits::kMaxScenarioBytes >> 20) +
                                  " MiB, too large for an input file";
    // A regular file tells its size, so one that is too large is refused before it is read. A file
    // of exactly the limit passes, here and in the loop.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limits::kMaxScenarioBytes)
        throw ScenarioError(too_large);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScenarioError(path + ": cannot open the file");
    // A device that never ends (/dev/zero) is refused once past the bound.
    size_t total = 0;
    char chunk[65536];
    // The loop tests the bytes read and not the stream's state: the last, shorter piece sets the
    // fail flag but still holds data. The read after it gives 0 and ends the loop.
    while (in.read(chunk, sizeof chunk).gcount() > 0) {
        const size_t n = static_cast<size_t>(in.gcount());
        total += n;
        if (total > limits::kMaxScenarioBytes) throw ScenarioError(too_large);
        piece(std::string_view(chunk, n));
    }
    // Reaching the end also sets the fail flag, so only bad(), a real read error, counts here.
    if (in.bad()) throw ScenarioError(path + ": cannot read the file");
}

std::string read_input_file(const std::string& path) {
    std::string text;
    read_input_file(path, [&](std::string_view piece) { text.append(piece); });
    return text;
}

Scenario load_scenario(const std::string& path) { return parse_scenario(read_input_file(path), path); }

namespace {

// Each placement's pixel size as the host will make it, and the largest
// factor over its design size, by gauge.
template <typename F>
double each_placement(const Scenario& s, double scale, F&& add) {
    // Starts at 1, as panel_png does, so gauges smaller than their design never shrink the panel
    // in the estimate.
    double f = 1.0;
    for (int g = 0; g < module::GAUGE_COUNT; ++g) {
        const module::GaugeInfo& info = module::kGaugeInfo[g];
        auto size = [&](double w, double h) {
            // Rounded, and at least one pixel, in step with apply_setup; if the two differed, the
            // budget would be checked for other sizes than those made.
            w = std::max(1.0, std::round(w));
            h = std::max(1.0, std::round(h));
            add(static_cast<int64_t>(w) * static_cast<int64_t>(h));
            f = std::max({f, w / info.design_width, h / info.design_height});
        };
        bool listed = false;
        for (const auto& p : s.placements)
            if (p.gauge == g) {
                // A side of 0 means the design size, taken for each side on its own. All
                // placements of a gauge are added up, not just the first.
                size(p.width ? p.width * scale : info.design_width * scale,
                     p.height ? p.height * scale : info.design_height * scale);
                listed = true;
            }
        // A gauge the scenario does not mention still gets one placement at design size, as in
        // apply_setup.
        if (!listed) size(info.design_width * scale, info.design_height * scale);
    }
    return f;
}

// "494 thousand", "31.6 million", "250 billion"
std::string amount(double n) {
    // Divides by 1000 until the number is below it or the units run out: 494198 becomes 494
    // thousand and 31600000 becomes 31.6 million. One decimal is shown only below 100 and with a
    // unit, so plain counts stay whole.
    static const char* const kUnits[] = {"", " thousand", " million", " billion", " trillion"};
    size_t u = 0;
    while (n >= 1000 && u + 1 < sizeof kUnits / sizeof kUnits[0]) n /= 1000, ++u;
    char buf[64];
    std::snprintf(buf, sizeof buf, u && n < 100 ? "%.1f%s" : "%.0f%s", n, kUnits[u]);
    return buf;
}

}  // namespace

int64_t run_pixels(const Scenario& s, double scale) {
    int64_t pixels = 0;
    // For the seven gauges at design size, 494198 pixels in all, this gives 988396, and the 896 x
    // 801 panel adds 717696: 1706092 in total. Doubling the scale makes it four times as much.
    const double f = each_placement(s, scale, [&](int64_t p) { pixels += 2 * p; });
    // The panel picture lays every gauge out at the largest placement factor.
    return pixels + static_cast<int64_t>(PANEL_WIDTH * f) * static_cast<int64_t>(PANEL_HEIGHT * f);
}

// Counts each placement once and leaves the panel out, as this is the cost of drawing one frame
// and not of the pictures a run keeps.
int64_t frame_pixels(const Scenario& s, double scale) {
    int64_t pixels = 0;
    each_placement(s, scale, [&](int64_t p) { pixels += p; });
    return pixels;
}

int64_t hold_frames(double hold, double frame_time) {
    // The host's own count: a frame of frame_time, or what is left of the hold.
    int64_t n = 0;
    // A hold of 0.25 s at 0.1 s a frame takes 3 frames, the last one 0.05 s long. The 1e-9 keeps a
    // rounding remainder from counting as a further frame. frame_time must be above 0, or the loop
    // would not end; a hold of 0 gives no frames.
    for (double held = 0; held + 1e-9 < hold; held += std::min(frame_time, hold - held)) ++n;
    return n;
}

// Adds up what the steps will draw: a Frames step its count, a click the frames of its hold, a Set
// step nothing. The result can serve as the frames argument of check_budget.
int64_t run_frames(const Scenario& s, double frame_time) {
    int64_t frames = 0;
    for (const Step& step : s.steps) {
        if (step.kind == Step::Frames) frames += step.frames;
        if (step.kind == Step::Click) frames += hold_frames(step.hold, frame_time);
    }
    return frames;
}

// Checks two separate costs: the pixels the run's pictures need, which do not depend on its
// length, and then the drawing over all frames. The caller passes the frame count and, in field,
// the name under which too much work is reported.
void check_budget(const Scenario& s, double scale, int64_t frames, const std::string& field) {
    const int64_t pixels = run_pixels(s, scale);
    if (pixels > limits::kMaxRunPixels)
        fail(s.file, "placements",
             "the run would compose " + std::to_string(pixels / 1000000) + " million pixels, more than the " +
                 std::to_string(limits::kMaxRunPixels / 1000000) + " million a run may (smaller placements or --scale)");
    const int64_t each = frame_pixels(s, scale);
    // Multiplied as doubles, because the product of two large 64-bit counts could overflow. At
    // design size the 494198 pixels count as 500000, so 500000 frames come to exactly 250 billion,
    // which still passes.
    const double work = static_cast<double>(frames) * static_cast<double>(std::max(each, limits::kMinFramePixels));
    if (work > static_cast<double>(limits::kMaxRunWork)) {
        char over[32];
        std::snprintf(over, sizeof over, "%.1f", work / static_cast<double>(limits::kMaxRunWork));
        fail(s.file, field,
             "the run would draw " + std::to_string(frames) + " frames of " + amount(static_cast<double>(each)) +
                 " pixels, " + amount(work) + " pixel-frames, " + over + " times the budget of " +
                 amount(static_cast<double>(limits::kMaxRunWork)) +
                 " a run may (a frame counts at least " + amount(static_cast<double>(limits::kMinFramePixels)) +
                 " pixels; fewer frames, smaller placements or a smaller --scale)");
    }
}

const std::string& default_scenario_text() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::string text = kDefaultText;
    return text;
}

Scenario default_scenario() { return parse_scenario(default_scenario_text(), "<built-in cruise>"); }

// The order matters: placements and starting values are in place before host.load(), and the
// published values go in after it, so that what loading writes does not replace them.
void start(Host& host, const Scenario& s, double scale) {
    draw::init_fonts();
    apply_setup(host, s, scale);
    host.load();
    apply_published(host, s);
}

// Fills a host that has not been loaded yet. Each gauge ends up with at least one placement, which
// run_step relies on when it clicks a gauge's first one. Placements are added gauge by gauge, so
// their indices follow the gauge numbers and, within a gauge, the order of the scenario.
void apply_setup(Host& host, const Scenario& s, double scale) {
    host.set_scale(scale);
    for (int g = 0; g < module::GAUGE_COUNT; ++g) {
        bool listed = false;
        for (const auto& p : s.placements)
            if (p.gauge == g) {
                PlacementSetup q = p;
                // Only a given size is scaled here, on a copy: a width of 150 at scale 0.5 becomes
                // 75. A 0 is passed on as it is, leaving the design size to the host, which
                // already knows the scale. The minimum of 1 keeps a tiny scale from producing a 0,
                // which would mean something else.
                if (q.width) q.width = std::max(1, host::trunc_i32(std::lround(q.width * scale)));
                if (q.height) q.height = std::max(1, host::trunc_i32(std::lround(q.height * scale)));
                host.add_placement(q);
                listed = true;
            }
        if (!listed) host.add_placement(PlacementSetup{g, "", 0, 0});
    }
    set_simvars(host, s.simvars);
    // Comes after the simvars, so "time" wins over a clock value set there. The test is whether a
    // time was given, so an explicit 0 is set too.
    if (s.time) host.set_real(host::SIM_CLOCK_S, *s.time);
    for (const auto& [name, v] : s.named) host.set_named(name, v);
    for (const auto& [id, visible] : s.windows) host.set_window(id, visible);
    start_timeline(host, s.timeline);
    publish_gps(host, s.gps);
}

void apply_published(Host& host, const Scenario& s) {
    for (const auto& [name, v] : s.published) host.set_published(name, v);
    // Named values are what the gauges outside the module hold at the start;
    // the module's write-back on window connect does not override them.
    for (const auto& [name, v] : s.named) host.set_named(name, v);
}

// The value's form picks the setter. An integer goes from double to 64 bits and only then to 32,
// since a negative double may not be converted straight to an unsigned type: both -1 and
// 4294967295 arrive as -1.
void set_simvars(Host& host, const std::map<uint32_t, SimvarSetting>& vars) {
    for (const auto& [id, v] : vars) {
        const host::SimVarInfo* info = host::simvar_info(id);
        if (v.is_text)
            host.set_text(id, to_cp1252(v.text));  // the module reads Windows-1252
        else if (info && info->form == host::Form::Integer)
            // Unsigned values above 2^31 keep their bit pattern.
            host.set_int(id, static_cast<int32_t>(static_cast<uint32_t>(host::trunc_i64(v.number))));
        else
            host.set_real(id, v.number);
    }
}

// Applies a set step to a running host. Variables not named keep their values, and no frame is run
// here, so the change is drawn with the next frame some later step asks for.
void apply_set(Host& host, const Settings& set) {
    set_simvars(host, set.simvars);
    for (const auto& [name, v] : set.named) host.set_named(name, v);
    for (const auto& [id, visible] : set.windows) host.set_window(id, visible);
    for (const auto& [name, v] : set.published) host.set_published(name, v);
}

// Carries out one step, with nothing kept between calls but the host's own state. A Frames step
// uses its own dt; frame_time matters only for a click, whose hold is played in frames of that
// length, the count hold_frames predicts.
void run_step(Host& host, const Step& step, double frame_time) {
    switch (step.kind) {
        case Step::Frames:
            for (int i = 0; i < step.frames; ++i) host.frame(step.dt);
            break;
        case Step::Click:
            // The click lands on the gauge's first placement, even when the scenario lists
            // several. The name was checked by parse_click, and apply_setup gave each gauge a
            // placement, so the lookups find one.
            host.click(host.first_placement(gauge_by_name(step.gauge)), step.x, step.y, step.hold, frame_time);
            break;
        case Step::Set:
            apply_set(host, step.set);
            break;
    }
}

}  // namespace sim
