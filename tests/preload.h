// What the libraries preloaded into the programs by the tests share: the
// system's own function of a name, which each wrapper calls on.
#pragma once

#include <dlfcn.h>

namespace lumafix::preload {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace lumafix::preload
