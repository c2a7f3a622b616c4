// Shared by the scenario readers: errors that name the file, the field and
// the offending value.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "sim/scenario.h"

namespace sim::json_check {

[[noreturn]] inline void fail(const std::string& file, const std::string& field, const std::string& what) {
    throw ScenarioError(file + ": " + field + ": " + what);
}

// A value as it stands in the file, shortened for a message.
inline std::string show(const nlohmann::json& v) {
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

}  // namespace sim::json_check
