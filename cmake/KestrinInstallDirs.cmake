# Where an installation puts things. The programs go to bin; liborvix is a private library of
# the programs (no headers, no development files) in <libdir>/kestrin, found through an
# RPATH relative to the program; the data files (sky and sun images, the user guide) go to
# <datadir>/kestrin and are found relative to the library, so an installed tree may be moved
# as a whole.

# On Debian the library folder is the multiarch one whatever the prefix (/usr/local/lib/<triplet>
# is on the loader's path there as well). A build folder configured before may hold the plain
# "lib" that Qt's package files chose on their own; it is replaced once.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT KESTRIN_LIBDIR_CHOSEN)
  if(NOT DEFINED CMAKE_INSTALL_LIBDIR OR CMAKE_INSTALL_LIBDIR STREQUAL "lib")
    set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH
        "Object code libraries (LIBDIR)" FORCE)
  endif()
  set(KESTRIN_LIBDIR_CHOSEN ON CACHE INTERNAL "")
endif()
include(GNUInstallDirs)

set(KESTRIN_INSTALL_PKGLIBDIR "${CMAKE_INSTALL_LIBDIR}/kestrin")
set(KESTRIN_INSTALL_PKGDATADIR "${CMAKE_INSTALL_DATADIR}/kestrin")

# The relative paths the programs and the library follow at run time.
file(RELATIVE_PATH KESTRIN_BIN_TO_PKGLIB "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${KESTRIN_INSTALL_PKGLIBDIR}")
file(RELATIVE_PATH KESTRIN_PKGLIB_TO_PKGDATA "/prefix/${KESTRIN_INSTALL_PKGLIBDIR}"
     "/prefix/${KESTRIN_INSTALL_PKGDATADIR}")

# The layout, for scripts/check-install.
file(WRITE ${CMAKE_BINARY_DIR}/install-layout.sh
     "libdir=${CMAKE_INSTALL_LIBDIR}\ndatadir=${CMAKE_INSTALL_DATADIR}\n")
