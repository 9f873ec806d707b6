# How dorbo3 installs (cmake --install) and its Debian package (cpack -G DEB):
#   bin/dorbo3                              the launcher (packaging/dorbo3.in)
#   libexec/dorbo3/dorbo3                   the program
#   share/dorbo3/                           the thirteen pictures and cam.cor
#   share/applications/dorbo3.desktop       the menu entry
#   share/icons/hicolor/NxN/apps/dorbo3.png the icon at 48, 128 and 256 pixels
#   share/man/man6/dorbo3.6.gz              the manual page
# and, in the package only, the copyright file and changelog that every
# Debian package carries.
include(GNUInstallDirs)

set(dorbo3_packaging "${CMAKE_CURRENT_LIST_DIR}")
set(dorbo3_staged "${PROJECT_BINARY_DIR}/packaging")

# The version is the changelog's latest entry, so the two never disagree.
file(STRINGS "${dorbo3_packaging}/changelog" dorbo3_changelog)
list(GET dorbo3_changelog 0 dorbo3_entry)
if(NOT dorbo3_entry MATCHES "^dorbo3 \\(([^)]+)\\)")
  message(FATAL_ERROR "packaging/changelog: the first line does not start with 'dorbo3 (VERSION)'")
endif()
set(DORBO3_VERSION "${CMAKE_MATCH_1}")
list(FILTER dorbo3_changelog INCLUDE REGEX "^ -- .*, ([0-9]+ [A-Z][a-z]+ [0-9]+) ")
list(GET dorbo3_changelog 0 dorbo3_signature)
string(REGEX MATCH ", ([0-9]+ [A-Z][a-z]+ [0-9]+) " dorbo3_date "${dorbo3_signature}")
set(DORBO3_DATE "${CMAKE_MATCH_1}")

find_program(DORBO3_GZIP gzip REQUIRED)

install(TARGETS dorbo3 RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/dorbo3")

file(GLOB dorbo3_pictures CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/*.png")
install(FILES ${dorbo3_pictures} "${PROJECT_SOURCE_DIR}/data/cam.cor"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/dorbo3")

install(FILES "${dorbo3_packaging}/dorbo3.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size 48 128 256)
  install(FILES "${dorbo3_packaging}/icons/dorbo3-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME dorbo3.png)
endforeach()

# The launcher's way to the program and the data, and the manual page's
# paths, depend on the prefix given at install time (cpack installs under
# /usr, a plain install under /usr/local or --prefix): both are made then.
install(CODE "
  set(DORBO3_SOURCE \"${dorbo3_packaging}\")
  set(DORBO3_STAGED \"${dorbo3_staged}/installed\")
  set(DORBO3_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(DORBO3_LIBEXECDIR \"${CMAKE_INSTALL_LIBEXECDIR}\")
  set(DORBO3_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(DORBO3_VERSION \"${DORBO3_VERSION}\")
  set(DORBO3_DATE \"${DORBO3_DATE}\")
  set(DORBO3_GZIP \"${DORBO3_GZIP}\")
  include(\"${dorbo3_packaging}/configure_installed.cmake\")
")
install(PROGRAMS "${dorbo3_staged}/installed/dorbo3" DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${dorbo3_staged}/installed/dorbo3.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# The Debian package's own documents; not part of a plain install.
install(CODE "
  file(MAKE_DIRECTORY \"${dorbo3_staged}/debian\")
  execute_process(COMMAND \"${DORBO3_GZIP}\" -9n -c \"${dorbo3_packaging}/changelog\"
                  OUTPUT_FILE \"${dorbo3_staged}/debian/changelog.gz\" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR \"could not compress packaging/changelog: \${failed}\")
  endif()
" COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${dorbo3_packaging}/copyright" "${dorbo3_staged}/debian/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dorbo3)
set(CPACK_PACKAGE_VERSION "${DORBO3_VERSION}")
set(CPACK_PACKAGE_CONTACT "dorbo3 maintainers <maintainers@users.noreply.c-seed-192bc8be.example>")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "short animated demo: a flight over the snow, a rock fall, red splashes
dorbo3 plays Plinket & Dorbo, a short animated demo for X11 and Wayland
desktops. It opens a 320x200 window, computes every pixel of every frame in
software, and plays three scenes: the camera flies over a character
standing in the snow while a fly drifts past, a boulder slides down, and
three red splashes follow. Then it waits for a key.")
# Not "games": Debian keeps that for programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries' packages are found by dpkg-shlibdeps, not written here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libdecor draws a Wayland window's title bar where the compositor does not
# (GNOME) only through a plugin it loads at run time, which no link names.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libdecor-0-plugin-1-cairo)
set(CPACK_STRIP_FILES ON)
# Installed with the prefix /usr and the staging folder as DESTDIR, so that
# what is made at install time names /usr, not the staging folder.
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
# Everything a plain install puts, then the package's own documents.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};dorbo3;ALL;/"
    "${PROJECT_BINARY_DIR};dorbo3;debian;/")
include(CPack)
