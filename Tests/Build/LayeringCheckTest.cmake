# Runs the layering check on the fixture tree and expects exactly its three faults.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DMANIFEST=${FIXTURE}/manifest.txt -P ${CHECK}
                RESULT_VARIABLE status ERROR_VARIABLE output OUTPUT_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "the layering check passed a tree with faults")
endif()
set(expected
  "Sources/High/High.cpp: includes Low/Private/Secret.hpp, private to Low"
  "Sources/Low/Toolkit.hpp: public header includes <QImage>"
  "Sources/Other/Other.cpp: includes Low/Public.hpp of Low, which Other does not declare")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing: ${line}\noutput:\n${output}")
  endif()
endforeach()
# Its own target reaches its private header, both by full path and from beside it.
foreach(allowed "Low/Public.hpp: includes" "Low/Low.cpp" "High.cpp: includes Low/Public.hpp")
  string(FIND "${output}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "refused an allowed include (${allowed})\noutput:\n${output}")
  endif()
endforeach()
