#pragma once

#include <gsf/gsf.h>

#include <memory>
#include <mutex>

namespace pairsheet::formats::package {

// Owning pointers for libgsf's reference-counted objects and GLib's errors.
struct GObjectUnref {
    void operator()(void* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GsfPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// libgsf must be initialised once per process before its first use.
inline void initGsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

} // namespace pairsheet::formats::package
