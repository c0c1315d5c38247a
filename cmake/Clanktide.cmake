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

# clanktide_library(<target> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# A library of every .cpp in the calling folder; its include root is Sources/. PRIVATE_DEPS are
# seen by the .cpp files only (Qt and GL stay out of public headers).
function(clanktide_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  clanktide_glob(sources *.cpp)
  clanktide_glob(headers *.hpp)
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
  list(TRANSFORM ARG_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${target} INTERFACE ${ARG_HEADERS})
  target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/Sources)
  target_link_libraries(${target} INTERFACE ${ARG_DEPS})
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
    add_test(NAME ${target}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1200x24" $<TARGET_FILE:${target}>)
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
    add_test(NAME ${target} COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1200x24" $<TARGET_FILE:${target}>)
  else()
    add_test(NAME ${target} COMMAND ${target})
  endif()
  set_tests_properties(${target} PROPERTIES LABELS bench TIMEOUT 1800)
endfunction()
