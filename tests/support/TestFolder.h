#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace pairsheet::test {

// An empty folder under the system's temporary folder named after the running test
// ("<prefix>-<pid>-<test>", a parameterised test's "/" as "-"), which every user may enter, so
// that a child that has given up root reaches it. The test removes it at its end.
inline std::filesystem::path emptyFolderForThisTest(const std::string& prefix) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (prefix + "-" + std::to_string(::getpid()) + "-" + test);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace pairsheet::test
