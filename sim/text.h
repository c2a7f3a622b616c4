// Text crossing into the module: scenario files are UTF-8, the module's
// strings are Windows-1252, as the simulator hands them over.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// Characters Windows-1252 cannot hold become '?'; so does malformed UTF-8.
std::string to_cp1252(std::string_view utf8);
std::string from_cp1252(std::string_view cp1252);

}  // namespace sim
