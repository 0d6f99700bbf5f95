# Installing, and what `cmake --build <dir> --target package` makes: on
# Windows a zip with the three programs, LUMAFIX.TXT for players and
# COPYRIGHT.TXT, the licences of lumafix and of the libraries linked into
# the programs; on Linux the programs, manual pages, README, LUMAFIX.TXT and
# the Debian copyright file under the prefix, and a Debian package of them.
set(LUMAFIX_PROGRAMS lumafix lumafix-mkdat lumafix-preview)
set(CPACK_PACKAGE_NAME lumafix)
set(CPACK_PACKAGE_VERSION ${LUMAFIX_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "make Quake, Quake II and Hexen II look brighter")

if(WIN32)
  install(TARGETS ${LUMAFIX_PROGRAMS} RUNTIME DESTINATION .)
  # Notepad of old shows a text with LF line ends as one long line. The
  # licences ask for their notices to go with every copy of the programs;
  # the Debian package keeps its machine-readable copyright file instead.
  foreach(text LUMAFIX.TXT COPYRIGHT.TXT)
    # Read when the build is configured: an edited text configures it again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${text})
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${text} content)
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${text} "${content}")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${text} DESTINATION .)
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME lumafix-${LUMAFIX_VERSION}-win64)
else()
  include(GNUInstallDirs)
  install(TARGETS ${LUMAFIX_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md packaging/LUMAFIX.TXT packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Manual pages go in compressed, as Debian's do, naming the documents'
  # folder under the prefix they are installed to.
  find_program(LUMAFIX_GZIP gzip)
  set(pages)
  foreach(program ${LUMAFIX_PROGRAMS})
    list(APPEND pages ${CMAKE_CURRENT_SOURCE_DIR}/packaging/man/${program}.1)
  endforeach()
  install(CODE "
    set(LUMAFIX_PAGE_SOURCES \"${pages}\")
    set(LUMAFIX_PAGE_WORK \"${CMAKE_CURRENT_BINARY_DIR}/man\")
    set(LUMAFIX_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
    set(LUMAFIX_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
    set(LUMAFIX_GZIP \"${LUMAFIX_GZIP}\")
    include(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/InstallManualPages.cmake\")")
  # A Debian changelog, which every package carries.
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  if(LUMAFIX_GZIP)
    add_custom_command(OUTPUT ${changelog}
      COMMAND ${LUMAFIX_GZIP} -9 -n -c
              ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${changelog}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog VERBATIM)
    add_custom_target(changelog ALL DEPENDS ${changelog})
    install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(LUMAFIX_MAINTAINER "lumafix developers <lumafix@example.org>" CACHE STRING
    "The Debian package's maintainer")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LUMAFIX_MAINTAINER})
  # Not "games": that section is for games, whose programs live in
  # /usr/games; these are tools beside them.
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The dependencies as dpkg-shlibdeps reads them off the programs: the C
  # library and zlib (the preview's PNG), since the C++ runtime is linked
  # in.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The long description below the summary; CPack indents its lines.
  set(CPACK_PACKAGE_DESCRIPTION
"lumafix brightens the colours of the three games by the intensity and
gamma you choose, while keeping bright colours from washing out to white,
and installs the result as a small patch archive in the game's data
directory. For Quake II it also brings config.cfg and autoexec.cfg in line
with the settings.
.
lumafix-mkdat builds the data file it needs from your own copy of the
game (no game data is included), and lumafix-preview shows the result as a
picture before anything is installed. lumafix --undo, run in the game's
data directory, puts the game back as it was: the patch archive goes, and
the scripts and ref_gl.dll get their old contents back.
.
It needs only the C library and zlib.")
endif()
include(CPack)
