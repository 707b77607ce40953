# Most sources include the JSON header, whose templates every file instantiated and compiled anew:
# batching a target's sources into a few translation units cut a cold build several times over
# (CI builds the sources five times: plain, sanitizers, ThreadSanitizer, fuzzers, Windows).
# Names at file scope therefore have to be unique within a target, anonymous namespaces included.
option(ZIVO_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${ZIVO_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

# Xlib and GTK define macros such as Status, Bool and None that would leak into the files batched
# after them, so a source that includes them is compiled on its own.
function(zivo_unity_isolate_macro_headers)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" OUTPUT_VARIABLE path)
      if(NOT path MATCHES "\\.cpp$" OR NOT EXISTS "${path}")
        continue()
      endif()
      file(STRINGS "${path}" hits REGEX "^#include <(X11/|gtk/|gdk/|webkit2/|libayatana)" LIMIT_COUNT 1)
      if(hits)
        set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
