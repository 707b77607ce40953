# Zivo's icon is drawn once, as assets/zivo.svg, and converted at build time (rsvg-convert from
# librsvg2-bin, icotool from icoutils): PNGs in the hicolor sizes under <build>/icons/hicolor, and on
# Windows a multi-size .ico that windres compiles into zivo.exe as icon resource 1 (the window and
# tray icon).
find_program(ZIVO_RSVG_CONVERT rsvg-convert)
if(NOT ZIVO_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (scripts/bootstrap.sh)")
endif()

set(ZIVO_ICON_SOURCE "${CMAKE_SOURCE_DIR}/assets/zivo.svg")
set(ZIVO_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
# The hicolor sizes desktops look for; 32 and 128 are also the window icons.
set(ZIVO_ICON_SIZES 16 22 24 32 48 64 128 256)

set(ZIVO_ICON_PNGS "")
foreach(size IN LISTS ZIVO_ICON_SIZES)
  set(png "${ZIVO_ICON_DIR}/hicolor/${size}x${size}/apps/zivo.png")
  add_custom_command(
    OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ZIVO_ICON_DIR}/hicolor/${size}x${size}/apps"
    COMMAND "${ZIVO_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${ZIVO_ICON_SOURCE}"
    DEPENDS "${ZIVO_ICON_SOURCE}"
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND ZIVO_ICON_PNGS "${png}")
  set(ZIVO_ICON_PNG_${size} "${png}")
endforeach()
set(ZIVO_ICON_SVG "${ZIVO_ICON_DIR}/hicolor/scalable/apps/zivo.svg")
add_custom_command(
  OUTPUT "${ZIVO_ICON_SVG}"
  COMMAND ${CMAKE_COMMAND} -E copy "${ZIVO_ICON_SOURCE}" "${ZIVO_ICON_SVG}"
  DEPENDS "${ZIVO_ICON_SOURCE}"
  VERBATIM)
add_custom_target(zivo_icons ALL DEPENDS ${ZIVO_ICON_PNGS} "${ZIVO_ICON_SVG}")

if(WIN32)
  find_program(ZIVO_ICOTOOL icotool)
  if(NOT ZIVO_ICOTOOL)
    message(FATAL_ERROR "icotool not found: install icoutils (scripts/bootstrap.sh)")
  endif()
  set(ZIVO_ICON_ICO "${ZIVO_ICON_DIR}/zivo.ico")
  # 16 to 128 as bitmaps, which every version of Windows reads; 256 as PNG, as Windows stores it.
  add_custom_command(
    OUTPUT "${ZIVO_ICON_ICO}"
    COMMAND "${ZIVO_ICOTOOL}" -c -o "${ZIVO_ICON_ICO}" "${ZIVO_ICON_PNG_16}" "${ZIVO_ICON_PNG_24}"
            "${ZIVO_ICON_PNG_32}" "${ZIVO_ICON_PNG_48}" "${ZIVO_ICON_PNG_64}" "${ZIVO_ICON_PNG_128}"
            "--raw=${ZIVO_ICON_PNG_256}"
    DEPENDS ${ZIVO_ICON_PNGS}
    COMMENT "Icon zivo.ico"
    VERBATIM)
  set(ZIVO_ICON_RC "${ZIVO_ICON_DIR}/zivo.rc")
  file(CONFIGURE OUTPUT "${ZIVO_ICON_RC}" CONTENT "1 ICON \"@ZIVO_ICON_ICO@\"\n" @ONLY)
  set_source_files_properties("${ZIVO_ICON_RC}" PROPERTIES OBJECT_DEPENDS "${ZIVO_ICON_ICO}")
endif()

# Gives `target` the icon: on Windows the resource, elsewhere the PNGs beside it in <build>/icons.
function(zivo_add_icon target)
  add_dependencies(${target} zivo_icons)
  if(WIN32)
    target_sources(${target} PRIVATE "${ZIVO_ICON_RC}" "${ZIVO_ICON_ICO}")
  endif()
endfunction()
