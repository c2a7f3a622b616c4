#include "sim/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "draw/canvas.h"
#include "host/published.h"
#include "host/simvars.h"
#include "module/gauges.h"
#include "sim/surface.h"

namespace sim {
namespace {

using nlohmann::json;

void write_bytes(const std::string& path, const void* data, size_t size) {
    const std::string tmp = path + ".tmp." + std::to_string(getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error(path + ": cannot write: " + std::strerror(errno));
    const bool ok = std::fwrite(data, 1, size, f) == size;
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        std::remove(tmp.c_str());
        throw std::runtime_error(path + ": write failed: " + std::strerror(errno));
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        std::remove(tmp.c_str());
        throw std::runtime_error(path + ": cannot replace: " + std::strerror(err));
    }
}


}  // namespace

const PanelSlot kPanelLayout[7] = {
    {module::G_PFD, 0, 0},     {module::G_MFD, 284, 0},       {module::G_EIC, 568, 0},
    {module::G_AP, 0, 389},    {module::G_EIC_SEL, 552, 389}, {module::G_RADIO, 0, 491},
    {module::G_MCP, 196, 491},
};

void write_file(const std::string& path, const std::string& bytes) { write_bytes(path, bytes.data(), bytes.size()); }

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_bytes(path, bytes.data(), bytes.size());
}

std::vector<uint8_t> placement_png(const Placement& p) {
    return draw::encode_png(p.picture.data(), p.width, p.height, p.width * 4);
}

std::vector<uint8_t> panel_png(const Host& host) {
    double f = 1.0;
    for (const auto& p : host.placements()) f = std::max(f, std::max(p.fx, p.fy));
    const int W = static_cast<int>(PANEL_WIDTH * f), H = static_cast<int>(PANEL_HEIGHT * f);
    std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * 4);
    {
        Composer out(pixels.data(), W, H);
        out.fill(0.16, 0.17, 0.18);
        for (const PanelSlot& s : kPanelLayout) {
            const int i = host.first_placement(s.gauge);
            if (i < 0) continue;
            const Placement& p = host.placements()[i];
            out.raster(p.picture.data(), p.width, p.height, p.width * 4, s.x * f, s.y * f);
        }
    }
    auto png = draw::encode_png(pixels.data(), W, H, W * 4);
    return png;
}

json ops_json(const Host& host, int placement) {
    const Placement& p = host.placements().at(placement);
    json canvases = json::array();
    for (size_t i = 0; i < p.canvases.size(); ++i) {
        const auto& c = p.canvases[i];
        if (!c) continue;
        canvases.push_back({{"index", i},
                            {"width", c->width()},
                            {"height", c->height()},
                            {"ops", json::parse(draw::ops_to_json(c->ops()))}});
    }
    return {{"gauge", module::kGaugeInfo[p.gauge].name}, {"param", p.param}, {"canvases", canvases}};
}

json events_json(const Host& host) {
    json out = json::array();
    for (const Event& e : host.events()) {
        if (e.is_sound)
            out.push_back({{"t", e.t}, {"sound", e.sound}});
        else
            out.push_back({{"t", e.t}, {"key", e.key}, {"value", e.value}});
    }
    return out;
}

json state_json(const Host& host) {
    json published = json::object();
    // The panels' variables; the host's own records (the GPS block) are not values.
    for (const std::string& name : host.published_names())
        if (host::published_info(name.c_str())) published[name] = host.published(name);
    json named = json::object();
    for (const auto& [name, v] : host.named_all()) named[name] = v;
    json simvars = json::object();
    size_t n = 0;
    const host::SimVarInfo* cat = host::simvar_catalogue(&n);
    for (size_t i = 0; i < n; ++i) {
        const auto& info = cat[i];
        const std::string key = std::to_string(info.id);
        if (info.form == host::Form::Text)
            simvars[key] = host.text(info.id);
        else if (info.form == host::Form::Integer)
            simvars[key] = host.integer(info.id);
        else
            simvars[key] = host.real(info.id);
    }
    json windows = json::object();
    for (const auto& [id, v] : host.windows()) windows[std::to_string(id)] = v;
    return {{"time", host.clock()},
            {"published", published},
            {"named", named},
            {"windows", windows},
            {"simvars", simvars}};
}

}  // namespace sim
