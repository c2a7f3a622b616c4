// Scenario timelines: keyframes of sim variable values over the run's own
// time (seconds of simulation since the start), so a recorded flight plays
// on the displays. Reals are interpolated linearly between the keys that
// name them; integer and flag variables keep a key's value until the next
// key that names them. Before a variable's first key and after its last it
// holds that key's value; a looping timeline starts again at its last key's
// time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

class Host;

struct Timeline {
    struct Point {
        double t = 0;
        double value = 0;
    };
    struct Track {
        uint32_t id = 0;
        bool stepped = false;  // integer and flag variables: no in-between values
        std::vector<Point> points;  // increasing t
    };

    bool loop = false;
    double period = 0;  // the last key's time
    std::vector<Track> tracks;

    bool empty() const { return tracks.empty(); }
    // The run time `t` brought into the timeline (wrapped when looping).
    double local_time(double t) const;
    // Every variable's value at run time `t`.
    std::map<uint32_t, double> values_at(double t) const;
    // Writes the values at run time `t` into the host, each in its form.
    void apply(Host& host, double t) const;
};

// Parses and checks a scenario's "timeline" section; bad input raises
// ScenarioError naming `file`, the field and the value.
Timeline parse_timeline(const nlohmann::json& j, const std::string& file);

// Plays `timeline` on `host`: writes the values at time 0 now and, before
// every frame, the values at the run time reached (the sum of frame steps).
void start_timeline(Host& host, const Timeline& timeline);

}  // namespace sim
