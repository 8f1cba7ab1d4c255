/*
 * Turns table operands into file names and picks out those that denote open descriptors of this
 * process, for handing to the servers.
 */
#include "cli/TableInput.h"

#include <charconv>

#include <fcntl.h>

namespace pairsheet {

std::string tableFileName(const std::string& operand) {
    return operand == "-" ? "/dev/stdin" : operand;
}

std::optional<int> descriptorNamed(std::string_view name) {
    if (name == "/dev/stdin")
        return 0;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!name.starts_with(folder))
            continue;
        const std::string_view digits = name.substr(folder.size());
        int fd = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        // The number must fill the whole rest: "/dev/fd/3" gives 3, while "/dev/fd/3x" and
        // "/dev/fd/" give nothing.
        if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size())
            return fd;
    }
    return std::nullopt;
}

std::vector<automation::HandedInput> handedTableInputs(const std::vector<std::string>& fileNames) {
    std::vector<automation::HandedInput> inputs;
    // F_GETFD fails on a closed descriptor, which leaves its name out.
    for (const std::string& name : fileNames)
        if (const auto fd = descriptorNamed(name); fd && ::fcntl(*fd, F_GETFD) >= 0)
            inputs.push_back({name, *fd});
    return inputs;
}

} // namespace pairsheet
