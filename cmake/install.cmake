# Where an installed Zivo puts its files, and the packages made from them (make package).
#   Linux:   <prefix>/lib/zivo/{zivo,page/}, <prefix>/bin/zivo -> ../lib/zivo/zivo, the menu entry,
#            the hicolor icons and /usr/share/doc/zivo (licences).
#   Windows: <folder>\zivo.exe, <folder>\page\, <folder>\licenses\; the NSIS script adds the rest.
# The program finds `page` beside its own file (on Linux through /proc/self/exe, which resolves the
# link in bin), so the two always travel together.
include(GNUInstallDirs)

set(ZIVO_PAGE_BUNDLE "${CMAKE_SOURCE_DIR}/page/dist" CACHE PATH "The built page installed beside the program")

# Third-party code that ends up inside the program or the page, with the file holding its licence.
set(ZIVO_LICENSES
    "nlohmann-json|/usr/share/doc/nlohmann-json3-dev/copyright"
    "stb|/usr/share/doc/libstb-dev/copyright"
    "preact|${CMAKE_SOURCE_DIR}/page/node_modules/preact/LICENSE"
    "lucide-preact|${CMAKE_SOURCE_DIR}/page/node_modules/lucide-preact/LICENSE")
if(WIN32)
  # Linked in statically on Windows; Linux uses the system's shared libraries.
  list(APPEND ZIVO_LICENSES
       "sqlite|/usr/share/doc/libsqlite3-dev/copyright"
       "pugixml|/usr/share/doc/libpugixml-dev/copyright"
       "gcc-runtime|/usr/share/doc/gcc-mingw-w64-base/copyright"
       "mingw-w64-runtime|/usr/share/doc/mingw-w64-common/copyright")
endif()

foreach(entry IN LISTS ZIVO_LICENSES)
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 1 file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "Licence file missing: ${file} (scripts/bootstrap.sh installs its package; "
                        "npm ci in page/ brings the page's)")
  endif()
endforeach()

if(WIN32)
  install(TARGETS zivo RUNTIME DESTINATION .)
  install(DIRECTORY "${ZIVO_PAGE_BUNDLE}/" DESTINATION page PATTERN .vite EXCLUDE)
  foreach(entry IN LISTS ZIVO_LICENSES)
    string(REPLACE "|" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 file)
    install(FILES "${file}" DESTINATION licenses RENAME "${name}.txt")
  endforeach()
  return()
endif()

set(ZIVO_LIB_DIR "${CMAKE_INSTALL_LIBDIR}/zivo")
install(TARGETS zivo RUNTIME DESTINATION "${ZIVO_LIB_DIR}")
install(DIRECTORY "${ZIVO_PAGE_BUNDLE}/" DESTINATION "${ZIVO_LIB_DIR}/page" PATTERN .vite EXCLUDE)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/install")
file(CREATE_LINK "../${CMAKE_INSTALL_LIBDIR}/zivo/zivo" "${CMAKE_BINARY_DIR}/install/zivo" SYMBOLIC)
install(FILES "${CMAKE_BINARY_DIR}/install/zivo" DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/linux/zivo.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${ZIVO_ICON_DIR}/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")

# One copyright file, as Debian keeps it: Zivo's own part, then each bundled piece's licence.
set(copyright "${CMAKE_BINARY_DIR}/install/copyright")
file(READ "${CMAKE_SOURCE_DIR}/packaging/linux/copyright" text)
foreach(entry IN LISTS ZIVO_LICENSES)
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ "${file}" licence)
  string(APPEND text "\n\n---------- ${name} ----------\n\n${licence}")
endforeach()
file(WRITE "${copyright}" "${text}")
configure_file("${CMAKE_SOURCE_DIR}/packaging/linux/changelog.in" "${CMAKE_BINARY_DIR}/install/changelog" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/linux/zivo.1" "${CMAKE_BINARY_DIR}/install/zivo.1" @ONLY)
# Debian keeps both compressed, without a time stamp in the gzip header.
set(changelog_gz "${CMAKE_BINARY_DIR}/install/changelog.gz")
set(manual_gz "${CMAKE_BINARY_DIR}/install/zivo.1.gz")
add_custom_command(
  OUTPUT "${changelog_gz}" "${manual_gz}"
  COMMAND gzip -9 -n -f -k "${CMAKE_BINARY_DIR}/install/changelog" "${CMAKE_BINARY_DIR}/install/zivo.1"
  DEPENDS "${CMAKE_BINARY_DIR}/install/changelog" "${CMAKE_BINARY_DIR}/install/zivo.1"
  VERBATIM)
add_custom_target(zivo_install_docs ALL DEPENDS "${changelog_gz}" "${manual_gz}")
install(FILES "${copyright}" "${changelog_gz}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/zivo")
install(FILES "${manual_gz}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

include(${CMAKE_CURRENT_LIST_DIR}/debian-package.cmake)
