#include "sim/output.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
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
#include "sim/text.h"

namespace sim {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& path, const char* what, int err) {
    throw OutputError(path + ": " + what + ": " + std::strerror(err));
}

// The permissions a plain create would give (mkstemp's are owner-only).
mode_t file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void write_bytes(const std::string& path, const void* data, size_t size) {
    // A fresh name beside the target, created exclusively: nothing planted
    // there (a symlink, another file) is followed or overwritten.
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = dir + "." + base + ".XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) fail(path, "cannot write", errno);
    const auto* p = static_cast<const char*>(data);
    size_t left = size;
    int err = 0;
    while (left > 0 && !err) {
        const ssize_t n = ::write(fd, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
        } else if (!(n < 0 && errno == EINTR)) {
            err = n < 0 ? errno : EIO;
        }
    }
    if (!err && fchmod(fd, file_mode()) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (err) {
        unlink(tmp.c_str());
        fail(path, "write failed", err);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        unlink(tmp.c_str());
        fail(path, "cannot replace", err);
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
    const double w = PANEL_WIDTH * f, h = PANEL_HEIGHT * f;
    if (w > kMaxPictureSide || h > kMaxPictureSide)
        throw OutputError("cockpit.png: the panel picture would be " + std::to_string(static_cast<int64_t>(w)) + " x " +
                          std::to_string(static_cast<int64_t>(h)) + " pixels, more than " +
                          std::to_string(kMaxPictureSide) + " on a side; make the largest placement smaller");
    const int W = static_cast<int>(w), H = static_cast<int>(h);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    if (const cairo_status_t st = cairo_surface_status(out); st != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        throw OutputError("cockpit.png: cannot make a " + std::to_string(W) + " x " + std::to_string(H) +
                          " picture: " + cairo_status_to_string(st));
    }
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.18);
    cairo_paint(cr);
    for (const PanelSlot& s : kPanelLayout) {
        const int i = host.first_placement(s.gauge);
        if (i < 0) continue;
        const Placement& p = host.placements()[i];
        cairo_surface_t* src = cairo_image_surface_create_for_data(
            const_cast<uint8_t*>(p.picture.data()), CAIRO_FORMAT_ARGB32, p.width, p.height, p.width * 4);
        cairo_set_source_surface(cr, src, s.x * f, s.y * f);
        cairo_paint(cr);
        cairo_surface_destroy(src);
    }
    cairo_destroy(cr);
    cairo_surface_flush(out);
    auto png = draw::encode_png(cairo_image_surface_get_data(out), W, H, cairo_image_surface_get_stride(out));
    cairo_surface_destroy(out);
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
            simvars[key] = from_cp1252(host.text(info.id));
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
