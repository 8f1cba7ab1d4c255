#pragma once

#include <sys/resource.h>

namespace pairsheet::bench {

// The process's peak resident memory so far, in MiB.
inline double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace pairsheet::bench
