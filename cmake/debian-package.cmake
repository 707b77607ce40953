# The Debian package: CPack's DEB generator over the install layout. Depends comes from the
# program's shared libraries (dpkg-shlibdeps); the web engine and GTK are the system's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zivo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zivo developers")
set(CPACK_PACKAGE_CONTACT "Zivo developers <packages@zivo.app>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # zivo_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zivo.app")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dynamic notch for media, notifications and quick tools")
# CPack puts the summary first and indents these lines; an empty line becomes the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zivo puts a small pill at the top of the screen that grows into a panel:
the playing media with its controls and lyrics, notifications, volume and
brightness, a file shelf, timers, to-dos, calendar events and the weather.

The interface is a web page shown in the system's WebKitGTK; Zivo itself is
one small native program.")
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
