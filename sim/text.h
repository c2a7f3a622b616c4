// Text crossing into the module: scenario files are UTF-8, the module's
// strings are Windows-1252, as the simulator hands them over.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// Characters Windows-1252 cannot hold become '?'; so does malformed UTF-8.
std::string to_cp1252(std::string_view utf8);
std::string from_cp1252(std::string_view cp1252);
// Text of unknown encoding (a file name) as valid UTF-8, for JSON: each
// byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::string valid_utf8(std::string_view bytes);
// How many single-character insertions, deletions and substitutions turn
// `a` into `b`: for "did you mean" answers.
size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace sim
