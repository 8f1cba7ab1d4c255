#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pairsheet::test {

// A whole file as bytes; empty when it cannot be read, so that a missing expected file fails the
// comparison it is used in.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace pairsheet::test
