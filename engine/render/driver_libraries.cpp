/*
 * Lists the loaded libraries by walking the dynamic linker's table, and pins those absent from an
 * earlier list.
 */
#include "engine/render/driver_libraries.h"

#include <dlfcn.h>
#include <link.h>

namespace tb {

std::set<std::string> LoadedLibraries() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name)
          static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

void PinLibrariesLoadedSince(const std::set<std::string>& before) {
  // RTLD_NOLOAD loads nothing new; it lets RTLD_NODELETE be set on a library already in the
  // process.
  for (const std::string& name : LoadedLibraries())
    if (!before.contains(name)) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace tb
