/*
 * Both directions of the live page's traffic: parse_client_message turns the page's JSON text into
 * a checked ClientMessage, and the *_message functions build complete WebSocket frames for the
 * page. A placement's index in host.placements() ties them together: hello_message announces it,
 * the page sends it back as "p", and picture_message puts it in its header. Pop-ups are known by
 * window id instead, looked up in kPopups. Nothing here changes the host.
 */
#include "app/web_page.h"

#include <cmath>

#include "app/web_conn.h"
#include "app/web_http.h"
#include "host/num.h"
#include "module/gauges.h"
#include "sim/output.h"

namespace web {

using nlohmann::json;

namespace {

// Both lookups below return pointers into this table, which stay valid for the whole run. It has
// as many rows as kMaxPopups allows open at once, so a page can report all of them.
constexpr Popup kPopups[] = {
    {module::G_PFD, module::GATE_PFD},
    {module::G_MFD, module::GATE_MFD},
    {module::G_EIC, module::GATE_EIC},
    {module::G_RADIO, module::GATE_RADIO},
};

// The radio panel's own small display, in its design frame.
const json kRadioDisplay = {34, 19, 119, 146};

// dump throws on a string that is not valid UTF-8, so texts passed to the message builders must be
// UTF-8.
std::string text_frame(const json& j) { return ws_frame(WS_TEXT, j.dump()); }

}  // namespace

const Popup* popup_of(int gauge) {
    for (const Popup& p : kPopups)
        if (p.gauge == gauge) return &p;
    return nullptr;
}

const Popup* popup_by_window(uint32_t window) {
    for (const Popup& p : kPopups)
        if (p.gate.popup_window == window) return &p;
    return nullptr;
}

// Entries follow gauge order, so entry g is for gauge g.
std::vector<sim::PlacementSetup> serve_placements() {
    std::vector<sim::PlacementSetup> out;
    for (int g = 0; g < module::GAUGE_COUNT; ++g) out.push_back({g, "", 0, 0});
    return out;
}

// The message is built in m and copied to out only on success, so a refused message leaves out as
// it was. Each return of false has set error first.
bool parse_client_message(std::string_view text, const sim::Host& host, ClientMessage& out, std::string& error) {
    // Tested before parsing, so an overlong text costs no JSON work.
    if (text.size() > kMaxMessage) {
        error = "message too long";
        return false;
    }
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // caught on the next line.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    const auto type = j.find("type");
    if (type == j.end() || !type->is_string()) {
        error = "type: missing";
        return false;
    }
    const std::string& kind = type->get_ref<const std::string&>();
    ClientMessage m;
    if (kind == "up" || kind == "held") {
        // One field means "type" alone, as it was found above.
        if (j.size() != 1) {
            error = kind + ": unexpected fields";
            return false;
        }
        m.kind = kind == "up" ? ClientMessage::Up : ClientMessage::Held;
        out = m;
        return true;
    }
    if (kind == "popups") {
        const auto open = j.find("open");
        if (j.size() != 2 || open == j.end() || !open->is_array() || open->size() > kMaxPopups) {
            error = "popups: expected {\"open\": [window ids]} with at most " + std::to_string(kMaxPopups);
            return false;
        }
        m.kind = ClientMessage::Popups;
        for (const json& w : *open) {
            // The range is tested before the cast to 32 bits; otherwise 4294967297 would wrap to 1
            // and could match a window it does not name. One unknown id refuses the whole list.
            if (!w.is_number_unsigned() || w.get<uint64_t>() > UINT32_MAX ||
                !popup_by_window(static_cast<uint32_t>(w.get<uint64_t>()))) {
                error = "popups: no pop-up window " + w.dump();
                return false;
            }
            m.popups.push_back(static_cast<uint32_t>(w.get<uint64_t>()));
        }
        out = m;
        return true;
    }
    const bool size = kind == "size";
    if (kind != "down" && !size) {
        error = "type: unknown message " + type->dump();
        return false;
    }
    // Presses and sizes share the checks below and differ only in the names of their two numbers:
    // x and y, or w and h.
    const char* const fx = size ? "w" : "x";
    const char* const fy = size ? "h" : "y";
    // Catches extra fields only; missing ones are found by num.
    for (const auto& [key, v] : j.items())
        if (key != "type" && key != "p" && key != fx && key != fy) {
            error = kind + ": unknown field " + key;
            return false;
        }
    auto num = [&](const char* field, double& v) {
        const auto it = j.find(field);
        if (it == j.end() || !it->is_number()) {
            error = kind + "." + field + ": expected a number";
            return false;
        }
        v = it->get<double>();
        if (!std::isfinite(v)) {
            error = kind + "." + field + ": expected a finite number";
            return false;
        }
        return true;
    };
    double p = 0, x = 0, y = 0;
    if (!num("p", p) || !num(fx, x) || !num(fy, y)) return false;
    const auto& ps = host.placements();
    // Whole and in range before it is converted, since it indexes ps below: 1.5, -1 and ps.size()
    // itself are all refused.
    if (p != std::floor(p) || p < 0 || p >= static_cast<double>(ps.size())) {
        error = kind + ".p: no placement " + json(p).dump();
        return false;
    }
    m.placement = host::trunc_i32(p);
    if (size) {
        // The two sides must be zero together: 0 x 0 passes as not shown, while 640 x 0 is
        // refused.
        const bool whole = x == std::floor(x) && y == std::floor(y);
        if (!whole || x < 0 || y < 0 || x > kMaxPictureSide || y > kMaxPictureSide || ((x == 0) != (y == 0))) {
            error = "size: expected whole pixels from 1 to " + std::to_string(kMaxPictureSide) +
                    " (or 0 x 0 for not shown), got " + json(x).dump() + " x " + json(y).dump();
            return false;
        }
        m.kind = ClientMessage::Size;
        m.x = host::trunc_i32(x);
        m.y = host::trunc_i32(y);
        out = m;
        return true;
    }
    m.kind = ClientMessage::Down;
    const module::GaugeInfo& info = module::kGaugeInfo[ps[m.placement].gauge];
    // Fractions are allowed here, unlike in sizes. The far edges are outside: on a width of 400, x
    // = 399.5 passes and x = 400 does not.
    if (!(x >= 0 && x < info.design_width && y >= 0 && y < info.design_height)) {
        error = "down: point (" + json(x).dump() + ", " + json(y).dump() + ") lies outside " + info.name + " (" +
                std::to_string(info.design_width) + " x " + std::to_string(info.design_height) + ")";
        return false;
    }
    m.x = host::trunc_i32(x);
    m.y = host::trunc_i32(y);
    out = m;
    return true;
}

std::string hello_message(const sim::Host& host, double rate, uint64_t frame, const json& feed_state,
                          const json& pages) {
    json placements = json::array();
    const auto& ps = host.placements();
    for (size_t i = 0; i < ps.size(); ++i) {
        const sim::Placement& p = ps[i];
        const module::GaugeInfo& info = module::kGaugeInfo[p.gauge];
        const Popup* pop = popup_of(p.gauge);
        json areas = json::array();
        // The list has no length, so the walk depends on one of the two end marks. Only child
        // entries become areas, each sent as x, y, w, h, cursor and 1 or 0 for repeat.
        if (const MouseRect* m = p.header.mouse_rect)
            for (int k = 0; m[k].kind != MOUSE_END && m[k].kind != MOUSE_PARENT_END; ++k)
                if (m[k].kind == MOUSE_CHILD)
                    areas.push_back({m[k].x, m[k].y, m[k].w, m[k].h, m[k].cursor,
                                     (m[k].mouse_flags & MOUSE_REPEAT_BIT) ? 1 : 0});
        // Stays null for a gauge that has no place in the panel layout.
        json slot = nullptr;
        for (const sim::PanelSlot& s : sim::kPanelLayout)
            if (s.gauge == p.gauge) slot = {s.x, s.y};
        // What stops drawing while the display's pop-up is open: the whole
        // display, or the radio panel's small display.
        json screens = json::array();
        // The radio has a pop-up too, so it must be tested first or its whole face would be
        // listed.
        if (p.gauge == module::G_RADIO) screens.push_back(kRadioDisplay);
        else if (pop) screens.push_back({0, 0, info.design_width, info.design_height});
        placements.push_back({{"index", i},
                              {"gauge", info.name},
                              {"width", p.width},
                              {"height", p.height},
                              {"design", {info.design_width, info.design_height}},
                              {"window", pop ? json(pop->gate.popup_window) : json(nullptr)},
                              {"screens", screens},
                              {"slot", slot},
                              {"areas", areas}});
    }
    return text_frame({{"type", "hello"},
                       {"rate", rate},
                       {"frame", frame},
                       {"flightgear", feed_state},
                       {"panel", {sim::PANEL_WIDTH, sim::PANEL_HEIGHT}},
                       {"max_side", kMaxPictureSide},
                       {"pages", pages},
                       {"placements", placements}});
}

std::string windows_message(const sim::Host& host) {
    json w = json::object();
    // JSON object keys must be strings, so the ids go out in decimal.
    for (const auto& [id, v] : host.windows()) w[std::to_string(id)] = v;
    return text_frame({{"type", "windows"}, {"windows", w}});
}

std::string popup_message(uint32_t window) { return text_frame({{"type", "popup"}, {"window", window}}); }

std::string tick_message(uint64_t frame) { return text_frame({{"type", "tick"}, {"frame", frame}}); }

std::string picture_message(size_t placement, uint64_t frame, int x, int y, int width, int height,
                            const std::string& png) {
    // The header takes 14 bytes: kind, placement, 4 for the frame and 2 for each of the four
    // fields. One byte for the placement limits its index to 255.
    std::string payload(14, '\0');
    payload[0] = 1;
    payload[1] = static_cast<char>(placement);
    // Low byte first: frame 70000 (0x11170) goes out as 70 11 01 00 in hex. Higher bits are
    // dropped, so the number wraps after 32 bits.
    for (int b = 0; b < 4; ++b) payload[2 + b] = static_cast<char>((frame >> (8 * b)) & 0xFF);
    const int fields[4] = {x, y, width, height};
    for (int f = 0; f < 4; ++f) {
        // Field f starts at byte 6 + 2f, so width is at 10 and 11: 300 (0x012C) is sent as 2C 01.
        payload[6 + 2 * f] = static_cast<char>(fields[f] & 0xFF);
        payload[7 + 2 * f] = static_cast<char>((fields[f] >> 8) & 0xFF);
    }
    payload += png;
    return ws_frame(WS_BINARY, payload);
}

std::string sound_message(std::string_view url, const std::string& file) {
    return text_frame({{"type", "sound"}, {"url", url}, {"file", file}});
}

std::string ack_message(uint64_t frame) { return text_frame({{"type", "ack"}, {"frame", frame}}); }

std::string error_message(const std::string& error) {
    return text_frame({{"type", "error"}, {"message", error}});
}

}  // namespace web
