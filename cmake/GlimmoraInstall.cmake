# `cmake --install` and `cpack -G DEB`: the programs, the program data, the
# help, the desktop entry, the icons and the ".qvp" type in their freedesktop
# places. Glimmora finds its installed data as <bindir>/../share/glimmora, so
# both folders keep their usual names below the prefix.
include(GNUInstallDirs)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(FATAL_ERROR "Glimmora finds its data as bin/../share/glimmora: keep CMAKE_INSTALL_BINDIR=bin "
                      "and CMAKE_INSTALL_DATADIR=share")
endif()

install(TARGETS glimmora swfrender RUNTIME DESTINATION bin)
# The runtime every built saver starts with travels inside Glimmora; a copy
# beside it makes the package's computed dependencies cover what built
# savers need on this machine (Vespra links X11 and xcb itself).
install(TARGETS vespra RUNTIME DESTINATION lib/glimmora)
# The example project's writer, under a name that says whose it is.
install(PROGRAMS $<TARGET_FILE:mkexample> DESTINATION bin RENAME glimmora-mkexample)

# Written at build time by mkprogramdata (tools/mkprogramdata), with the
# screenshots of the last screenshot test run in glimmora/Help/ when there are any.
install(DIRECTORY ${GLIMMORA_SHARE_DIR}/glimmora DESTINATION share PATTERN ".*" EXCLUDE)
install(DIRECTORY ${GLIMMORA_SHARE_DIR}/icons DESTINATION share)
install(FILES ${CMAKE_SOURCE_DIR}/dist/glimmora.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/glimmora-qvpproject.xml DESTINATION share/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/glimmora)

set(CPACK_PACKAGE_NAME glimmora)
set(CPACK_PACKAGE_VENDOR "Quorvex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turns Flash movies into screen savers")
set(CPACK_PACKAGE_DESCRIPTION "Glimmora is a wizard that puts Flash movies, pictures and videos together \
into a stand-alone screen saver, with captions, show options and a designed settings window. It plays \
movies with its own SWF player.")
set(CPACK_PACKAGE_CONTACT "Quorvex <support@glimmora.example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://glimmora.example.org")
# Depends is computed from the libraries the programs link (dpkg-shlibdeps).
# The plug-ins Qt loads at run time come with them: the X11 platform and the
# GIF, ICO and JPEG readers are part of libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver, makeself, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/build-.*/;/\\\\.git/")
include(CPack)

# The package is made and checked by the test suite (./test.sh, -R package_deb).
if(GLIMMORA_BUILD_TESTS)
  add_test(NAME package_deb COMMAND ${CMAKE_SOURCE_DIR}/dist/check-deb.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_deb PROPERTIES TIMEOUT 600)
endif()
