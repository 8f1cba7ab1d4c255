#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace pairsheet::test {

// The message of the Error that call throws, or "(kein Fehler)" when it throws none, so that a
// whole failure compares in one line. Any other exception passes through and fails the test.
template <typename Error> std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "(kein Fehler)";
}

// The message of the Error that action throws, whose code() must be expectedCode; a failure and
// "" when it throws none.
template <typename Error>
std::string messageOf(const std::function<void()>& action, std::uint32_t expectedCode) {
    try {
        action();
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), expectedCode);
        return error.what();
    }
    ADD_FAILURE() << "no error thrown";
    return {};
}

} // namespace pairsheet::test
