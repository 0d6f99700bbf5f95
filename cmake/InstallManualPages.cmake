# Run by `cmake --install` (and by CPack): the manual pages name the folder
# that the documents are installed in, which is known only now, since
# `cmake --install --prefix` chooses the prefix. Each page from
# LUMAFIX_PAGE_SOURCES gets that folder in place of @LUMAFIX_DOCDIR@, is
# compressed as Debian's pages are (when LUMAFIX_GZIP names gzip) and goes
# to the prefix's LUMAFIX_MANDIR/man1. LUMAFIX_DOCDIR is the documents'
# folder, relative to the prefix or absolute; LUMAFIX_PAGE_WORK a folder of
# the build's for the filled pages.
if(IS_ABSOLUTE "${LUMAFIX_DOCDIR}")
  set(docdir "${LUMAFIX_DOCDIR}")
else()
  set(docdir "${CMAKE_INSTALL_PREFIX}/${LUMAFIX_DOCDIR}")
endif()
# The path as roff text: a backslash is \e, a hyphen \-.
string(REPLACE "\\" "\\e" docdir "${docdir}")
string(REPLACE "-" "\\-" docdir "${docdir}")
# The mark, put together: written out whole, an install script (which runs
# under CMake's old policies) would take it for a variable.
string(CONCAT mark "@" "LUMAFIX_DOCDIR" "@")
file(MAKE_DIRECTORY "${LUMAFIX_PAGE_WORK}")
foreach(source ${LUMAFIX_PAGE_SOURCES})
  get_filename_component(name "${source}" NAME)
  file(READ "${source}" page)
  string(REPLACE "${mark}" "${docdir}" page "${page}")
  set(filled "${LUMAFIX_PAGE_WORK}/${name}")
  file(WRITE "${filled}" "${page}")
  if(LUMAFIX_GZIP)
    execute_process(COMMAND "${LUMAFIX_GZIP}" -9 -n -f "${filled}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${filled}: ${failed}")
    endif()
    set(filled "${filled}.gz")
  endif()
  file(INSTALL "${filled}"
       DESTINATION "${CMAKE_INSTALL_PREFIX}/${LUMAFIX_MANDIR}/man1")
endforeach()
