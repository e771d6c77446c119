# Desktop integration, manual pages and the Debian package.
#
#   cmake --install build --prefix PREFIX     an installed tree (see KestrinInstallDirs.cmake)
#   cd build && cpack -G DEB                  kestrin_<version>_<arch>.deb
if(NOT KESTRIN_BUILD_APPS)
  return()
endif()

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(app_id org.kestrin.Kestrin)

install(FILES ${packaging}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${app_id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${packaging}/${app_id}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${app_id}.xml)
configure_file(${packaging}/${app_id}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${app_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrin)

# Manual pages: the sources carry the version as @PROJECT_VERSION@ and are installed
# compressed, as Debian keeps them.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(man_pages)
foreach(page kestrin.1 kestrin-cli.1)
  set(source ${CMAKE_BINARY_DIR}/packaging/man/${page})
  configure_file(${packaging}/man/${page} ${source} @ONLY)
  add_custom_command(OUTPUT ${source}.gz
                     COMMAND ${GZIP_EXECUTABLE} -9nf -k ${source}
                     DEPENDS ${source} VERBATIM)
  list(APPEND man_pages ${source}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. Its dependencies come from the programs' shared libraries through
# dpkg-shlibdeps, which is told where the private liborvix lies (Qt's platform and image
# plugins ship in the same package as its Gui library).
set(CPACK_PACKAGE_NAME kestrin)
set(CPACK_PACKAGE_VENDOR "The Kestrin developers")
set(CPACK_PACKAGE_CONTACT "The Kestrin developers <kestrin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "editor for the object reference files (REF) of train simulator routes")
set(CPACK_PACKAGE_DESCRIPTION
    "A route's REF file lists every object the simulator's route editor offers. Kestrin reads
it into an encrypted catalogue, lets you browse, edit, insert, search, import, export and
check the objects with a 3D preview of each shape, and writes the REF file back exactly as
the simulator reads it. The interface is in Spanish. kestrin-cli reads, writes and checks
REF and shape files from scripts.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Relative to the package's staging folder, where dpkg-shlibdeps runs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ".${CPACK_PACKAGING_INSTALL_PREFIX}/${KESTRIN_INSTALL_PKGLIBDIR}")
set(CPACK_GENERATOR DEB)
include(CPack)
