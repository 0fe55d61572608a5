# Run by CPack after it made the Windows zip: the same commit gives the same
# bytes. strip-nondeterminism (Debian's, which debhelper runs on every
# package) sorts the entries and gives them all one time: SOURCE_DATE_EPOCH
# when set (scripts/package.sh takes the last commit's), else the time the
# build was configured from.
find_program(strip_nondeterminism strip-nondeterminism)
if(NOT strip_nondeterminism)
  message(FATAL_ERROR "strip-nondeterminism is missing (Debian package strip-nondeterminism)")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(epoch ${CPACK_QUENDRIX_SOURCE_DATE_EPOCH})
endif()
foreach(file ${CPACK_PACKAGE_FILES})
  execute_process(COMMAND ${strip_nondeterminism} --type zip --timestamp ${epoch} ${file}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip-nondeterminism could not normalise ${file}")
  endif()
endforeach()
