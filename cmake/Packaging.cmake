# The packages, made by CPack from the install rules (bash scripts/package.sh):
# quendrix_<version>_amd64.deb from a Linux build, quendrix-<version>-win64.zip
# (or -win32) from a cross build for Windows, in <build>/packages.

set(CPACK_PACKAGE_NAME quendrix)
set(CPACK_PACKAGE_VENDOR "The Quendrix developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tame or sabotage the opponent cars of NFS: Porsche Unleashed")
set(CPACK_PACKAGE_DESCRIPTION
  "Quendrix lists the computer-driven opponent cars found in the game folder of
NFS: Porsche Unleashed and writes one of three fixed patches into the chosen
car's data file: low speed driving (at most about 100 km/h), medium speed
driving (about 150 km/h), or an engine that won't start. Before it changes a
car for the first time it keeps a backup of the car file beside it, and it
puts the original back on request.
.
The package holds the window, quendrix, and the same car work from a
terminal, quendrix-cli, for games installed natively or in a Wine prefix.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# The build keeps its debugging symbols; the packages do not.
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  # One folder inside the zip, named as the zip, so that unzipping makes one.
  set(CPACK_PACKAGE_FILE_NAME quendrix-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # Sorted entries with one fixed time: the last commit's, or without git the
  # release date of packaging/changelog.
  find_package(Git QUIET)
  set(CPACK_QUENDRIX_SOURCE_DATE_EPOCH "")
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE CPACK_QUENDRIX_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT CPACK_QUENDRIX_SOURCE_DATE_EPOCH)
    execute_process(COMMAND date -u -d ${QUENDRIX_RELEASE_DATE} +%s
                    OUTPUT_VARIABLE CPACK_QUENDRIX_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/NormaliseZip.cmake)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The revision of debian/changelog, so that this quick package and the one
  # dpkg-buildpackage makes have one name: quendrix_<version>-<revision>_amd64.deb.
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUENDRIX_DEBIAN_REVISION})
  set(QUENDRIX_MAINTAINER "The Quendrix developers <quendrix@example.org>" CACHE STRING
      "Maintainer of the Debian package, with e-mail address")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUENDRIX_MAINTAINER}")
  # Debian keeps the section games for games themselves, in /usr/games.
  # These fields follow debian/control.
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries come from dpkg-shlibdeps; what it cannot see is named here:
  # Qt's platform plugins, which Qt loads at run time, and the fonts.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(QUENDRIX_WINDOW)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation, fonts-spleen, qt6-qpa-plugins")
  endif()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
