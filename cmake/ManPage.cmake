# cmake -DSOURCE=page.1.scd -DPAGE=page.1 -P ManPage.cmake: turns a manual
# page from scdoc's plain text into roff and compresses it as Debian does
# (gzip -9n: no name, no time stamp, so every build makes the same file).
execute_process(COMMAND scdoc INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${PAGE})
  message(FATAL_ERROR "scdoc could not read ${SOURCE}")
endif()
execute_process(COMMAND gzip -9nkf ${PAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${PAGE}")
endif()
