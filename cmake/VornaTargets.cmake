# Shared target conventions: warnings as errors on our own code, sanitizers, precompiled headers and
# one test program per library.

find_program(VORNA_CCACHE ccache)
if(VORNA_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VORNA_CCACHE} CACHE STRING "" FORCE)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)

set(VORNA_SANITIZER_FLAGS "")
if(VORNA_SANITIZE)
  set(VORNA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
elseif(VORNA_TSAN)
  set(VORNA_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(VORNA_SANITIZER_FLAGS)
  add_compile_options(${VORNA_SANITIZER_FLAGS})
  add_link_options(${VORNA_SANITIZER_FLAGS})
endif()

# Our own code builds warning-free; third-party headers come from system include folders and are
# exempt.
function(vorna_warnings target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
    -Werror)
  # g++ 12's optimiser reports impossible bounds inside std::string and std::vector (GCC bugs
  # 105329, 105651, 106199); those three diagnostics are off rather than our code bent around them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-restrict -Wno-array-bounds)
  endif()
endfunction()

function(vorna_pch target)
  get_target_property(type ${target} TYPE)
  if(NOT VORNA_PCH OR type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <algorithm> <functional> <map> <memory> <optional> <string> <string_view> <unordered_map>
    <variant> <vector> <nlohmann/json.hpp>)
endfunction()

# vorna_test(NAME SOURCES a.cpp ... LIBS lib ... [RUNTIME])
# One test program; every GoogleTest case becomes its own CTest test, discovered when CTest runs
# so a sanitizer build never runs test programs while building. RUNTIME marks the tests that the
# ThreadSanitizer build runs too.
function(vorna_test name)
  cmake_parse_arguments(T "RUNTIME" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VORNA_TESTS OR NOT T_SOURCES)
    return()
  endif()
  if(VORNA_TSAN AND NOT T_RUNTIME)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} PlatformTestSupport GTest::gmock)
  vorna_warnings(${name})
  vorna_pch(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# vorna_layer(Name [RUNTIME] [DEPENDS Layer ...] [LIBS target ...] [TEST_LIBS target ...])
# A platform layer: library Platform<Name> (alias Platform::<Name>) from platform/<Name>/*.cpp, and
# its tests from platform/Tests/<Name>/*.cpp. Headers are included from the repository root, as
# "platform/<Name>/<Type>.hpp".
function(vorna_layer name)
  cmake_parse_arguments(L "RUNTIME" "" "DEPENDS;LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target Platform${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(Platform::${name} ALIAS ${target})
  set_property(GLOBAL APPEND PROPERTY VORNA_PLATFORM_LAYERS ${target})
  if(VORNA_TSAN AND NOT L_RUNTIME)
    # The ThreadSanitizer build exists for the runtime's tests: other layers build only when one
    # of those links them.
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  foreach(dep IN LISTS L_DEPENDS)
    target_link_libraries(${target} ${scope} Platform${dep})
  endforeach()
  target_link_libraries(${target} ${scope} ${L_LIBS})
  vorna_warnings(${target})
  vorna_pch(${target})
  file(GLOB tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/Tests/${name}/*.cpp)
  set(runtime "")
  if(L_RUNTIME)
    set(runtime RUNTIME)
  endif()
  vorna_test(Platform${name}Tests SOURCES ${tests} LIBS ${target} ${L_TEST_LIBS} ${runtime})
endfunction()

# vorna_library(Target FOLDER dir [LIBS ...] [EXCLUDE file ...])
# A library from every source below `dir`, and one test program per folder of test files.
function(vorna_library target)
  cmake_parse_arguments(L "" "SOURCES_DIR;TESTS_DIR" "LIBS;EXCLUDE;TEST_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${L_SOURCES_DIR}/*.cpp)
  foreach(excluded IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${excluded})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} ${scope} ${L_LIBS})
  vorna_warnings(${target})
  vorna_pch(${target})

  # Tests: files directly in the tests folder form one program, and so does every folder below it
  # that holds test files of its own (app/Tests/Data/LocalStore -> VornaAppDataLocalStoreTests), so
  # one feature's tests build and run apart from another's.
  file(GLOB top_tests CONFIGURE_DEPENDS ${L_TESTS_DIR}/*.cpp)
  vorna_test(${target}Tests SOURCES ${top_tests} LIBS ${target} ${L_TEST_LIBS})
  file(GLOB_RECURSE all_tests CONFIGURE_DEPENDS ${L_TESTS_DIR}/*.cpp)
  set(folders "")
  foreach(file IN LISTS all_tests)
    get_filename_component(dir ${file} DIRECTORY)
    if(NOT dir STREQUAL L_TESTS_DIR)
      list(APPEND folders ${dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(dir IN LISTS folders)
    file(RELATIVE_PATH rel ${L_TESTS_DIR} ${dir})
    string(REPLACE "/" "" name ${rel})
    file(GLOB folder_tests CONFIGURE_DEPENDS ${dir}/*.cpp)
    vorna_test(${target}${name}Tests SOURCES ${folder_tests} LIBS ${target} ${L_TEST_LIBS})
  endforeach()
endfunction()
