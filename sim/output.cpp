/*
 * Turns a host's state into PNG pictures and JSON, and puts bytes on disk so that a reader of the
 * final path meets the old file or the complete new one. The makers of pictures and JSON only read
 * the host and return values; the write_file overloads share one path through a temporary file, a
 * full write, a close and a rename. A failure on that path removes the temporary file, if one was
 * made, and ends in an OutputError carrying the system's reason.
 */
#include "sim/output.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include "draw/canvas.h"
#include "host/published.h"
#include "host/simvars.h"
#include "module/gauges.h"
#include "sim/surface.h"
#include "sim/text.h"

namespace sim {
namespace {

using nlohmann::json;

// Renames over an existing file, which std::rename does not do on Windows.
bool replace_file(const std::string& from, const std::string& to) {
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    // MoveFileExA does not report through errno, but write_bytes reads errno for its message, so
    // one is set here.
    errno = EACCES;
    return false;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

[[noreturn]] void fail(const std::string& path, const char* what, int err) {
    throw OutputError(path + ": " + what + ": " + std::strerror(err));
}

#ifdef _WIN32
// O_BINARY keeps the Windows runtime from turning each newline byte into two, which would ruin a
// PNG.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
#else
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
#endif

// A fresh file beside `path`, created exclusively: nothing planted there (a
// link, another file) is followed or overwritten. Its name goes into `tmp`.
int create_temporary(const std::string& path, std::string& tmp) {
    // The temporary file shares the target's folder so that the final rename stays within one file
    // system.
    const size_t slash = path.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        tmp = dir + "." + base + "." + suffix;
        const int fd = ::open(tmp.c_str(), kCreateFlags, 0666);
        // Only a name already taken is worth another try; any other error returns at once with
        // errno still set for the caller.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void write_bytes(const std::string& path, const void* data, size_t size) {
    std::string tmp;
    const int fd = create_temporary(path, tmp);
    if (fd < 0) fail(path, "cannot write", errno);
    const auto* p = static_cast<const char*>(data);
    size_t left = size;
    int err = 0;
    while (left > 0 && !err) {
        // The cap keeps the count within the unsigned parameter; larger data simply takes more
        // turns of the loop.
        const auto n = ::write(fd, p, static_cast<unsigned>(std::min<size_t>(left, 1u << 30)));
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
        } else if (!(n < 0 && errno == EINTR)) {
            // An interrupted write is tried again. A write that takes nothing has no errno of its
            // own and becomes EIO, so the loop cannot spin forever.
            err = n < 0 ? errno : EIO;
        }
    }
    // Closing may be the first to report a failed write; an earlier error is kept, as it is nearer
    // the cause.
    if (::close(fd) != 0 && !err) err = errno;
    if (err) {
        unlink(tmp.c_str());
        fail(path, "write failed", err);
    }
    if (!replace_file(tmp, path)) {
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
    // The largest factor of any placement, never below 1, stretches the whole layout: at 2 the
    // panel is 1792 x 1602.
    double f = 1.0;
    for (const auto& p : host.placements()) f = std::max(f, std::max(p.fx, p.fy));
    const double w = PANEL_WIDTH * f, h = PANEL_HEIGHT * f;
    // Checked before the pixel buffer is allocated and while the sides are still doubles, so the
    // casts to int below stay in range.
    if (w > kMaxPictureSide || h > kMaxPictureSide)
        throw OutputError("cockpit.png: the panel picture would be " + std::to_string(static_cast<int64_t>(w)) + " x " +
                          std::to_string(static_cast<int64_t>(h)) + " pixels, more than " +
                          std::to_string(kMaxPictureSide) + " on a side; make the largest placement smaller");
    const int W = static_cast<int>(w), H = static_cast<int>(h);
    std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * 4);
    {
        Composer out(pixels.data(), W, H);
        out.fill(0.16, 0.17, 0.18);
        for (const PanelSlot& s : kPanelLayout) {
            const int i = host.first_placement(s.gauge);
            // A gauge without a placement leaves its slot in the background colour.
            if (i < 0) continue;
            const Placement& p = host.placements()[i];
            // Only the slot's corner is multiplied by f; the picture is passed with its own width
            // and height.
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
        // Empty entries are left out, but "index" keeps the position in the list, so the numbers
        // may have gaps.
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
        // JSON strings must be UTF-8, so text variables are converted from Windows-1252 first.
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
