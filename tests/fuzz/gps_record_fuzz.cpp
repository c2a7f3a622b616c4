// The host's GPS record as arbitrary bytes: stated block size, flight-plan
// fields, waypoint count and every waypoint record, drawn by the navigation
// display's map and plan formats at any map scale.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sim/gps.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init_once();
    FuzzedDataProvider in(data, size);
    sim::Host host;
    host.add_placement({module::G_MFD, "", in.ConsumeIntegralInRange(1, 600), in.ConsumeIntegralInRange(1, 600)});
    sim::Gps gps;
    const int published = in.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < published; ++i) gps.waypoints.push_back({"W", 0, 0});
    sim::publish_gps(host, gps);

    // The block's bytes, all but the waypoint array's address (the host's own
    // pointer), and the stated count within the array the host published.
    unsigned char* block = sim::gps_block();
    unsigned char pointer[8];
    std::memcpy(pointer, block + 172, sizeof pointer);
    const auto bytes = in.ConsumeBytes<unsigned char>(sim::GPS_BLOCK_BYTES);
    std::copy(bytes.begin(), bytes.end(), block);
    std::memcpy(block + 172, pointer, sizeof pointer);
    const uint32_t count = in.ConsumeIntegralInRange<uint32_t>(0, static_cast<uint32_t>(published));
    std::memcpy(block + 168, &count, sizeof count);
    if (unsigned char* wp = sim::gps_waypoints()) {
        const auto recs = in.ConsumeBytes<unsigned char>(sim::GPS_WAYPOINT_BYTES * published);
        std::copy(recs.begin(), recs.end(), wp);
        // Stated record sizes mostly right, so the plot runs.
        for (int i = 0; i < published; ++i)
            if (in.ConsumeBool()) {
                const uint32_t s = sim::GPS_WAYPOINT_BYTES;
                std::memcpy(wp + i * sim::GPS_WAYPOINT_BYTES, &s, sizeof s);
            }
    }
    for (uint32_t id : {81u, 74u, 832u, 835u, 837u, 838u}) host.set_real(id, fuzz::odd_number(in));
    host.load();
    host.set_published("mcp_screen_mode", in.ConsumeBool() ? 2 : 3);
    host.set_published("mcp_escala_mapa", fuzz::odd_number(in));
    host.set_published("mcp_map_escala", in.ConsumeIntegralInRange(-2, 8));
    host.frame(1.0 / 18);
    sim::clear_gps_block();
    return 0;
}
