#pragma once

#include <sys/resource.h>

namespace pairsheet::bench {

// Peak resident memory so far, in MiB, of this process (RUSAGE_SELF) or of its finished and
// waited-for children (RUSAGE_CHILDREN), such as the pairsheet-server processes of loads and saves.
inline double peakRssMegabytes(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Processor time so far, user and system, in seconds, of this process or of its children.
inline double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace pairsheet::bench
