# The Debian package: `cpack -G DEB` in the build folder. Its dependencies are
# computed from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridmosa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Gridmosa developers")
set(CPACK_PACKAGE_CONTACT "The Gridmosa developers <maintainers@gridmosa.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Turn pictures into map files for MMBasic on the STM32F7 Discovery board")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description; CPack puts the summary before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Gridmosa reduces a BMP, JPEG, PNG or GIF picture to RGB565 colours and saves it
as a .map file of ARGB1555 pixels, with one colour transparent, for MMBasic
programs on the STM32F7 Discovery board. gridmosa-convert does the same from
the command line for many pictures at once.")
# Qt's platform plugins: without them the window cannot start. They are only
# recommended by Qt's libraries, so dpkg-shlibdeps does not find them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
include(CPack)
