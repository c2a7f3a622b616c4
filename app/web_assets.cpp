/*
 * Supplies the fixed files of the web page from memory: page, script and style are byte arrays
 * compiled in, and the two click sounds are synthesized as WAV data on the first lookup.
 * find_asset matches a request path against one table, and sound_path turns a module's sound file
 * name into a path of that table. The table holds views only, so the bytes behind it must last as
 * long as the process.
 */
#include "app/web_assets.h"

#include <cmath>
#include <vector>

#include "host/units.h"

namespace web {
namespace {

const unsigned char kIndexHtml[] = {
#include "web/index.html.inc"
};
const unsigned char kAppJs[] = {
#include "web/app.js.inc"
};
const unsigned char kStyleCss[] = {
#include "web/style.css.inc"
};

template <size_t N>
std::string_view view(const unsigned char (&bytes)[N]) {
    // The length comes from the array type, so zero bytes in the data would not cut it short.
    return {reinterpret_cast<const char*>(bytes), N};
}

// Low byte first, as WAV requires, whatever the host's byte order.
void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

std::string wav(const std::vector<double>& samples, uint32_t rate) {
    std::string out = "RIFF";
    const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
    // This size excludes the first 8 bytes of the 44-byte header, hence 36. The firm click has
    // 1543 samples, so 3086 data bytes and 3122 here.
    put32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, data_bytes);
    for (double s : samples) {
        // The summed partials can pass full scale (the firm peaks add up to 1.1), and without the
        // clamp the 16-bit value would wrap.
        const double c = std::fmax(-1.0, std::fmin(1.0, s));
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767))));
    }
    return out;
}

}  // namespace

std::string click_wav(bool firm) {
    constexpr uint32_t kRate = 44100;
    const double length = firm ? 0.035 : 0.05;
    std::vector<double> s(static_cast<size_t>(length * kRate));
    uint32_t seed = firm ? 0x2545F491u : 0x9E3779B9u;
    double low = 0;  // one-pole low-pass state for the muffled click
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed, divided by 2^23 and shifted down, give noise from -1 to
        // just under 1.
        const double noise = (static_cast<double>(seed >> 8) / 8388608.0) - 1.0;
        if (firm) {
            // A sharp noise transient and two damped plastic resonances.
            s[i] = 0.55 * noise * std::exp(-t / 0.0025) +
                   0.35 * std::sin(2 * host::PI * 2300 * t) * std::exp(-t / 0.006) +
                   0.2 * std::sin(2 * host::PI * 4100 * t) * std::exp(-t / 0.004);
        } else {
            low += 0.08 * (noise - low);
            s[i] = 1.6 * low * std::exp(-t / 0.008) + 0.3 * std::sin(2 * host::PI * 320 * t) * std::exp(-t / 0.012);
        }
    }
    // Short fade-in and fade-out so neither end clicks on its own.
    const size_t ramp = 32;
    for (size_t i = 0; i < ramp && i < s.size(); ++i) {
        // The first and last samples become exactly 0.
        s[i] *= static_cast<double>(i) / ramp;
        s[s.size() - 1 - i] *= static_cast<double>(i) / ramp;
    }
    return wav(s, kRate);
}

// Names must match exactly, backslash and case included. The paths returned must stay equal to
// entries in find_asset's table.
std::string_view sound_path(std::string_view module_file) {
    if (module_file == "sound\\QV_sw2.wav") return "/sound/firm.wav";
    if (module_file == "sound\\QV_sw_sordo.wav") return "/sound/muffled.wav";
    return {};
}

const Asset* find_asset(std::string_view path) {
    // These strings must be built before the table and stay static, because its entries point into
    // them.
    static const std::string firm = click_wav(true), muffled = click_wav(false);
    static const Asset kAssets[] = {
        {"/", "text/html; charset=utf-8", view(kIndexHtml)},
        {"/app.js", "text/javascript; charset=utf-8", view(kAppJs)},
        {"/style.css", "text/css; charset=utf-8", view(kStyleCss)},
        {"/sound/firm.wav", "audio/wav", firm},
        {"/sound/muffled.wav", "audio/wav", muffled},
    };
    for (const Asset& a : kAssets)
        if (a.path == path) return &a;
    return nullptr;
}

}  // namespace web
