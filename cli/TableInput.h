#pragma once

#include "automation/RemoteServer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet {

// The name pairsheet-match loads a table operand under: "-" stands for its standard input.
std::string tableFileName(const std::string& operand);

// The descriptor of this program that a name denotes: 0 for "/dev/stdin", N for "/dev/fd/N" and
// "/proc/self/fd/N"; nothing for any other name.
std::optional<int> descriptorNamed(std::string_view name);

// The inputs each server must be handed for the tables' file names: the descriptors of this
// program that they denote and that are open, which a server, being a process of its own, could
// not open by those names.
std::vector<automation::HandedInput> handedTableInputs(const std::vector<std::string>& fileNames);

} // namespace pairsheet
