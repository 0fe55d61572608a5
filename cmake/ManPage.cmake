# cmake -DSOURCE=page.1.scd -DPAGE=page.1 -DVERSION=1.0 -DDATE=YYYY-MM-DD -P ManPage.cmake:
# turns a manual page from scdoc's plain text into roff, with the version in
# its footer and the release's date (not the build's), and compresses it as
# Debian does (gzip -9n: no name, no time stamp, so every build makes the same file).
set(PROJECT_VERSION ${VERSION})
configure_file(${SOURCE} ${PAGE}.scd @ONLY)
execute_process(COMMAND date -u -d ${DATE} +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ManPage.cmake: ${DATE} is no date")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} scdoc
                INPUT_FILE ${PAGE}.scd OUTPUT_FILE ${PAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${PAGE})
  message(FATAL_ERROR "scdoc could not read ${SOURCE}")
endif()
execute_process(COMMAND gzip -9nkf ${PAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${PAGE}")
endif()
