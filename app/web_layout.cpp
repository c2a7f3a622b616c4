/*
 * Turns the text of a layout file into a checked Layout: an optional host and port, and one JSON
 * object for each named page. load_layout reads the file and hands its text to parse_layout, which
 * walks the top-level keys and then each page, leaving scales to number_in and pop-up tables to
 * parse_popups. The first problem goes to fail, and the code after a check relies on fail not
 * returning, since it reads the value as the type just tested. Unknown keys are refused at every
 * level, so a misspelt one is reported rather than ignored.
 */
#include "app/web_layout.h"

#include <cmath>

#include "module/gauges.h"
#include "sim/json_check.h"
#include "sim/scenario.h"

namespace web {
namespace {

using nlohmann::json;
using sim::json_check::fail;
using sim::json_check::show;

constexpr size_t kMaxPages = 32;

bool gauge_named(const std::string& name) {
    for (int g = 0; g < module::GAUGE_COUNT; ++g)
        if (name == module::kGaugeInfo[g].name) return true;
    return false;
}

// Has to agree with the gauges in kPopups of web_page.cpp: one that gains a pop-up there is
// refused in layout files until it is added here.
bool has_popup(const std::string& name) { return name == "PFD" || name == "MFD" || name == "EIC" || name == "RADIO"; }

double number_in(const json& v, const std::string& file, const std::string& field, double lo, double hi) {
    // Both ends are in range: with 0.25 to 8, a scale of 8 passes and 8.5 fails. The type is
    // tested first because get<double> throws on a string or an object.
    if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi))
        fail(file, field, "expected a number from " + json(lo).dump() + " to " + json(hi).dump() + ", got " + show(v));
    return v.get<double>();
}

// The result uses other keys than the file: "width" goes out as "w", and "open" is present in each
// entry, false unless given. So {"RADIO": {"x": 1130, "y": 0, "width": 300}} gives RADIO open
// false, x 1130, y 0, w 300.
json parse_popups(const json& j, const std::string& file, const std::string& where) {
    if (!j.is_object()) fail(file, where, "expected an object keyed by gauge (PFD, MFD, EIC, RADIO), got " + show(j));
    json out = json::object();
    for (const auto& [gauge, p] : j.items()) {
        const std::string field = where + "." + gauge;
        if (!has_popup(gauge)) fail(file, field, "no pop-up for \"" + gauge + "\" (PFD, MFD, EIC and RADIO have one)");
        if (!p.is_object()) fail(file, field, "expected {\"open\", \"x\", \"y\", \"width\"}, got " + show(p));
        json q = {{"open", false}};
        for (const auto& [key, v] : p.items()) {
            if (key == "open") {
                if (!v.is_boolean()) fail(file, field + ".open", "expected true or false, got " + show(v));
                q["open"] = v;
            } else if (key == "x" || key == "y") {
                q[key] = number_in(v, file, field + "." + key, 0, 100000);
            } else if (key == "width") {
                q["w"] = number_in(v, file, field + ".width", 60, 100000);
            } else {
                fail(file, field + "." + key, "unknown field (open, x, y, width)");
            }
        }
        // Can only be judged once all keys are seen. Neither given is fine and leaves the position
        // out; x alone fails.
        if (q.contains("x") != q.contains("y")) fail(file, field, "x and y go together");
        out[gauge] = q;
    }
    return out;
}

}  // namespace

Layout parse_layout(const std::string& text, const std::string& file) {
    const json j = sim::parse_strict_json(text, file);
    if (!j.is_object()) fail(file, "(top level)", "expected an object, got " + show(j));
    Layout out;
    for (const auto& [key, v] : j.items()) {
        if (key == "host") {
            if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>().size() > 255)
                fail(file, "host", "expected an address to listen on, got " + show(v));
            out.host = v.get<std::string>();
        } else if (key == "port") {
            // The JSON library stores only whole numbers without a minus sign as unsigned, so -1
            // and 8018.0 both fail here. The limit is tested on 64 bits, before the value is
            // narrowed to int.
            if (!v.is_number_unsigned() || v.get<uint64_t>() > 65535)
                fail(file, "port", "expected a TCP port from 0 to 65535, got " + show(v));
            out.port = static_cast<int>(v.get<uint64_t>());
        } else if (key == "pages") {
            if (!v.is_object()) fail(file, "pages", "expected an object keyed by page name, got " + show(v));
            if (v.size() > kMaxPages)
                fail(file, "pages", "at most " + std::to_string(kMaxPages) + " pages, got " + std::to_string(v.size()));
            for (const auto& [name, p] : v.items()) {
                const std::string where = "pages." + name;
                // The empty name needs its own test: find_first_not_of finds nothing in it and
                // would let it pass.
                if (name.empty() || name.size() > 40 ||
                    name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
                        std::string::npos)
                    fail(file, "pages", "page name " + show(json(name)) +
                                            ": expected 1 to 40 letters, digits, '-' or '_' (it becomes /p/NAME)");
                if (!p.is_object()) fail(file, where, "expected an object with \"show\", got " + show(p));
                json page = json::object();
                for (const auto& [k, f] : p.items()) {
                    const std::string field = where + "." + k;
                    if (k == "show") {
                        if (!f.is_string() || (f != "panel" && !gauge_named(f.get<std::string>())))
                            fail(file, field,
                                 "expected \"panel\" or a gauge (EIC, EIC_SEL, AP, RADIO, MCP, PFD, MFD), got " + show(f));
                        page["show"] = f;
                    } else if (k == "scale") {
                        page["scale"] = number_in(f, file, field, 0.25, 8);
                    } else if (k == "popups") {
                        page["popups"] = parse_popups(f, file, field);
                    } else {
                        fail(file, field, "unknown field (show, scale, popups)");
                    }
                }
                // These two checks wait for the end of the loop because "popups" may be visited
                // before "show".
                if (!page.contains("show")) fail(file, where + ".show", "missing: \"panel\" or a gauge name");
                if (page.contains("popups") && page["show"] != "panel")
                    fail(file, where + ".popups", "pop-ups open on panel pages only");
                out.pages[name] = page;
            }
        } else if (key == "description") {
            // free text for people
        } else {
            fail(file, key, "unknown field (host, port, pages)");
        }
    }
    return out;
}

Layout load_layout(const std::string& path) { return parse_layout(sim::read_input_file(path), path); }

}  // namespace web
