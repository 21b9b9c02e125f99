// Binding of the libraries kv-app loads on first use (see lazy.cmake): the
// first call into one of them opens it and fills its table of entry points.
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct LazyLibrary {
  const char* soname;
  std::size_t count;
  const char* const* names;
  void** slots;
  int* bound;
};

std::mutex& bind_mutex() {
  static std::mutex m;
  return m;
}

[[noreturn]] void fail(const char* soname, const char* what) {
  std::fprintf(stderr, "korvantile: cannot use %s: %s\n", soname, what);
  std::abort();
}

}  // namespace

// Called by a trampoline's binder with the argument registers saved; returns
// where the call continues. A library missing at run time ends the process,
// as it would have at start when linked directly.
extern "C" void* kv_lazy_bind(const LazyLibrary* lib, std::size_t index) {
  std::lock_guard<std::mutex> lock(bind_mutex());
  if (!__atomic_load_n(lib->bound, __ATOMIC_ACQUIRE)) {
    void* handle = dlopen(lib->soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) fail(lib->soname, dlerror());
    for (std::size_t i = 0; i < lib->count; ++i) {
      void* at = dlsym(handle, lib->names[i]);
      if (!at) fail(lib->soname, dlerror());
      __atomic_store_n(&lib->slots[i], at, __ATOMIC_RELEASE);
    }
    __atomic_store_n(lib->bound, 1, __ATOMIC_RELEASE);
  }
  return __atomic_load_n(&lib->slots[index], __ATOMIC_ACQUIRE);
}
