# Helpers that keep each folder's CMakeLists.txt to a line or two. Sources are globbed, so a new
# file needs no edit here. A folder is one target together with its subfolders, except subfolders
# that hold a CMakeLists.txt of their own (they are targets themselves).

# clanktide_glob(<out> <patterns>...): files of the calling folder's target matching the patterns.
function(clanktide_glob out)
  set(found)
  foreach(pattern IN LISTS ARGN)
    file(GLOB_RECURSE matches CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    list(APPEND found ${matches})
  endforeach()
  file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(nested IN LISTS nested_lists)
    get_filename_component(nested_dir ${nested} DIRECTORY)
    list(FILTER found EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  list(SORT found)
  list(TRANSFORM found PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every target of Sources/ is written to a manifest that the layering check reads: its folder, the
# headers it owns when it names them, and its public and private dependencies.
function(clanktide_register target headers deps private_deps)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/Sources ${CMAKE_CURRENT_SOURCE_DIR})
  list(TRANSFORM headers PREPEND ${folder}/)
  string(REPLACE ";" "," headers "${headers}")
  string(REPLACE ";" "," deps "${deps}")
  string(REPLACE ";" "," private_deps "${private_deps}")
  set_property(GLOBAL APPEND PROPERTY CLANKTIDE_MANIFEST "${target}|${folder}|${headers}|${deps}|${private_deps}")
endfunction()

# After every folder is added: the check that fails the build when a file reaches another target's
# private headers, a public header includes Qt or GL, or a target includes what it does not declare.
function(clanktide_layering_check)
  get_property(manifest GLOBAL PROPERTY CLANKTIDE_MANIFEST)
  string(REPLACE ";" "\n" manifest "${manifest}")
  set(manifest_file ${CMAKE_BINARY_DIR}/layering-manifest.txt)
  file(WRITE ${manifest_file}.new "${manifest}\n")
  file(COPY_FILE ${manifest_file}.new ${manifest_file} ONLY_IF_DIFFERENT)
  add_custom_target(ClanktideLayering ALL
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DMANIFEST=${manifest_file}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake
    COMMENT "Checking includes against the layering"
    VERBATIM)
endfunction()

# clanktide_library(<target> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# A library of every .cpp in the calling folder; its include root is Sources/. PRIVATE_DEPS are
# seen by the .cpp files only (Qt and GL stay out of public headers).
function(clanktide_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  clanktide_glob(sources *.cpp)
  clanktide_glob(headers *.hpp)
  clanktide_register(${target} "" "${ARG_DEPS}" "${ARG_PRIVATE_DEPS}")
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/Sources)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE ${headers})
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/Sources)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# clanktide_headers(<target> HEADERS <files>... [DEPS <targets>...])
# A header-only target of a few named headers of the calling folder, for code that needs them
# without the folder's library (the model reads key codes and colours, never the shell or Qt).
function(clanktide_headers target)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  clanktide_register(${target} "${ARG_HEADERS}" "${ARG_DEPS}" "")
  list(TRANSFORM ARG_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${target} INTERFACE ${ARG_HEADERS})
  target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/Sources)
  target_link_libraries(${target} INTERFACE ${ARG_DEPS})
endfunction()

# clanktide_virtual_display(<out>): the command prefix that runs a program on a virtual display of
# its own. Each display test starts its search for a free display number at a number of its own
# (and each build folder in a range of its own), so tests started together do not race for one
# display.
function(clanktide_virtual_display out)
  get_property(count GLOBAL PROPERTY CLANKTIDE_DISPLAY_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR next "${count} + 1")
  set_property(GLOBAL PROPERTY CLANKTIDE_DISPLAY_COUNT ${next})
  string(MD5 folder_hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${folder_hash}" 0 3 folder_hash)
  math(EXPR folder_range "0x${folder_hash} % 40")
  math(EXPR number "100 + ${folder_range} * 100 + ${count} * 3")
  set(${out} ${XVFB_RUN} -a -n ${number} -s "-screen 0 1920x1200x24" PARENT_SCOPE)
endfunction()

# clanktide_tests(<target> [DISPLAY] DEPS <targets>...)
# One GoogleTest executable of every *Tests.cpp in the calling folder. Headless tests are discovered
# one by one under the `unit` label; DISPLAY tests run as one test under xvfb-run with the
# `display` label.
function(clanktide_tests target)
  cmake_parse_arguments(ARG "DISPLAY" "" "DEPS" ${ARGN})
  clanktide_glob(sources *Tests.cpp *Support.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    CLANKTIDE_FIXTURES="${CMAKE_SOURCE_DIR}/Tests/Fixtures"
    CLANKTIDE_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
  if(ARG_DISPLAY)
    clanktide_virtual_display(display)
    add_test(NAME ${target} COMMAND ${display} $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES LABELS display TIMEOUT 900)
  else()
    gtest_discover_tests(${target} PROPERTIES LABELS unit TIMEOUT 300 DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# clanktide_benchmarks(<target> DEPS <targets>...)
# One Google Benchmark executable of every *Benchmarks.cpp in the calling folder, labelled `bench`.
function(clanktide_benchmarks target)
  cmake_parse_arguments(ARG "DISPLAY" "" "DEPS" ${ARGN})
  clanktide_glob(sources *Benchmarks.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  if(ARG_DISPLAY)
    clanktide_virtual_display(display)
    add_test(NAME ${target} COMMAND ${display} $<TARGET_FILE:${target}>)
  else()
    add_test(NAME ${target} COMMAND ${target})
  endif()
  set_tests_properties(${target} PROPERTIES LABELS bench TIMEOUT 1800)
endfunction()
