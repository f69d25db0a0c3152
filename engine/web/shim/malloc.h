// The browser's allocator (dlmalloc) has malloc_trim, but emscripten's <malloc.h> does not
// declare it. Only the web build has this folder on its include path.
#pragma once

#include_next <malloc.h>

#ifdef __cplusplus
extern "C" int malloc_trim(size_t pad);
#else
int malloc_trim(size_t pad);
#endif
