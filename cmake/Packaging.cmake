# What `cmake --build <dir> --target package` makes: for Windows a zip with
# the two programs and a README.txt for players.
if(WIN32)
  install(TARGETS lumafix lumafix-mkdat lumafix-preview RUNTIME DESTINATION .)
  # Notepad of old shows a text with LF line ends as one long line.
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/packaging/README-windows.txt readme)
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.txt "${readme}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_FILE_NAME lumafix-${LUMAFIX_VERSION}-win64)
endif()
set(CPACK_PACKAGE_NAME lumafix)
set(CPACK_PACKAGE_VERSION ${LUMAFIX_VERSION})
include(CPack)
