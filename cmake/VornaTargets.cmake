# Shared target conventions: warnings as errors on our own code, sanitizers, precompiled headers and
# one test program per library.

# ccache, set up so that a second checkout in another folder (as CI makes) reuses the first one's
# objects: paths below the source root are hashed relative to it, the build folder is not hashed,
# and the compiler records source paths relative to the root, so no object names its checkout. The
# cache keys each object on the headers the compiler lists in its dependency file (depend mode):
# a miss then costs one compilation, not a preprocessor run before it. The settings travel in the
# launcher, so `make` and a plain `cmake --build` see the same ones.
find_program(VORNA_CCACHE ccache)
if(VORNA_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER /usr/bin/env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_DEPEND=true CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${VORNA_CCACHE} CACHE STRING "" FORCE)
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-include ${PROJECT_SOURCE_DIR}/cmake/ClangCompat.hpp)
endif()

# mold links the forty-odd sanitizer test programs several times faster than the default linker.
find_program(VORNA_MOLD mold)
if(VORNA_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# A target's moc step waits, by default, until every library the target links is built, and its
# objects wait for that step: every test program's objects would start only after the app library
# links. Nothing moc reads comes from another target (each target's generated files are its own),
# so the step depends on its own sources only, and a target compiles beside the libraries it links.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)

# Qt Test defines its target's source and build folders on every test file's command line, for a
# data-file lookup these tests never use; those absolute paths would make every test object
# checkout-specific in the compiler cache.
if(VORNA_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endif()

set(VORNA_SANITIZER_FLAGS "")
if(VORNA_FUZZ)
  # Every library carries libFuzzer's coverage counters; only the fuzz programs link its main.
  set(VORNA_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
elseif(VORNA_SANITIZE)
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
  # In a batch every source is an included file, where types of one file's anonymous namespace
  # inside another type of that file are no sign of a type shared across translation units.
  if(VORNA_BATCHES AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # g++ 12's optimiser reports impossible bounds inside std::string and std::vector (GCC bugs
  # 105329, 105651, 106199); those three diagnostics are off rather than our code bent around them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-restrict -Wno-array-bounds)
  endif()
endfunction()

# The sanitizer build links its libraries as shared objects: every one of its test programs would
# otherwise carry its own copy of the whole instrumented app (a gigabyte each, mostly sanitizer
# metadata), which fills a disk and makes every link slow. The optimised and ThreadSanitizer builds
# stay static; the fuzz build is shared for the same reason. No export macro is defined, so an object compiles the same either way and the
# compiler cache serves both.
if(VORNA_SANITIZE OR VORNA_FUZZ)
  set(VORNA_LIBRARY_KIND SHARED)
else()
  set(VORNA_LIBRARY_KIND STATIC)
endif()
function(vorna_add_library target)
  vorna_batches(${target} compiled ${ARGN})
  add_library(${target} ${VORNA_LIBRARY_KIND} ${compiled})
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
endfunction()

# Batches: a target's sources compile a few at a time, each batch one translation unit that
# includes its files. Files of one feature instantiate the same templates (its state's copies, its
# store, the shared keys' boxes), and a batch makes them once where every file made its own; the
# cold build takes about half the compiler time. The batch files name their sources relative to the
# source root, so a checkout in another folder writes the same files and reuses the compiler
# cache. The sources stay in the target, marked as not compiled, for moc and for editors.
option(VORNA_BATCHES "Compile each target's sources in batches" ON)
set(VORNA_BATCH_SIZE 8 CACHE STRING "How many sources one batch compiles")
# Sources that compile on their own: none need it today.
set(VORNA_BATCH_ALONE "")

# The summed size in bytes of the given files: a rough measure of how long they take to compile.
function(vorna_source_size out)
  set(total 0)
  foreach(file IN LISTS ARGN)
    file(SIZE ${file} size)
    math(EXPR total "${total} + ${size}")
  endforeach()
  set(${out} ${total} PARENT_SCOPE)
endfunction()

# The items of "size|item" entries, largest first. Ninja starts ready work in the order the build
# lists it, and the longest compilations must not be the last to start, or a few cores finish the
# build alone; source size is the rough measure of length.
function(vorna_largest_first out)
  set(entries ${ARGN})
  list(SORT entries COMPARE NATURAL ORDER DESCENDING)
  list(TRANSFORM entries REPLACE "^[0-9]+[|]" "")
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

function(vorna_batches target out)
  if(NOT VORNA_BATCHES)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(result "")
  set(batched "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(NOT path MATCHES "\\.cpp$" OR relative MATCHES "^\\.\\." OR relative IN_LIST VORNA_BATCH_ALONE)
      list(APPEND result ${source})
    else()
      list(APPEND batched ${path})
    endif()
  endforeach()
  # Batches never span folders, so a file added to one folder moves only that folder's batches:
  # the other batches keep their members (and their cached objects), and two branches that add
  # files in different folders cannot put file-local names of theirs into one translation unit.
  # A folder's files are split into as few batches as the size allows, of nearly equal length.
  set(folders "")
  foreach(path IN LISTS batched)
    get_filename_component(dir ${path} DIRECTORY)
    list(APPEND folders ${dir})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(sized "")
  foreach(dir IN LISTS folders)
    set(members_of_dir "")
    foreach(path IN LISTS batched)
      get_filename_component(path_dir ${path} DIRECTORY)
      if(path_dir STREQUAL dir)
        list(APPEND members_of_dir ${path})
      endif()
    endforeach()
    list(LENGTH members_of_dir count)
    math(EXPR parts "(${count} + ${VORNA_BATCH_SIZE} - 1) / ${VORNA_BATCH_SIZE}")
    math(EXPR per_part "(${count} + ${parts} - 1) / ${parts}")
    file(RELATIVE_PATH dir_name ${PROJECT_SOURCE_DIR} ${dir})
    string(REGEX REPLACE "[^A-Za-z0-9]+" "_" dir_name "${dir_name}")
    set(part 0)
    foreach(first RANGE 0 ${count} ${per_part})
      if(first EQUAL count)
        break()
      endif()
      list(SUBLIST members_of_dir ${first} ${per_part} members)
      set(content "")
      vorna_source_size(size ${members})
      foreach(member IN LISTS members)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${member})
        string(APPEND content "#include \"${relative}\"\n")
      endforeach()
      set(file ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${dir_name}_${part}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
      list(APPEND sized "${size}|${file}")
      math(EXPR part "${part} + 1")
    endforeach()
  endforeach()
  vorna_largest_first(ordered ${sized})
  list(APPEND result ${ordered})
  if(batched)
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND result ${batched})
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One precompiled header for the whole tree: every target reuses the artifacts of one holder target
# instead of writing a 100 MB header image of its own. A header image is valid only under the same
# code-model flags, so programs compile position-independent like the libraries (Qt asks the same of
# everything that links it), and everything compiles with -pthread, which defines _REENTRANT (the
# program is threaded throughout; some libraries ask for the flag and others do not).
add_compile_options(-fPIC -pthread)
function(vorna_pch target)
  get_target_property(type ${target} TYPE)
  if(NOT VORNA_PCH OR type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  if(NOT TARGET VornaPch)
    set(source ${PROJECT_BINARY_DIR}/VornaPch.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "")
    endif()
    add_library(VornaPch STATIC EXCLUDE_FROM_ALL ${source})
    # -Wpedantic changes the predefined macros, so the holder takes the same warnings as every target.
    vorna_warnings(VornaPch)
    target_precompile_headers(VornaPch PRIVATE
      <algorithm> <functional> <map> <memory> <optional> <string> <string_view> <unordered_map>
      <variant> <vector> <nlohmann/json.hpp>)
  endif()
  target_precompile_headers(${target} REUSE_FROM VornaPch)
endfunction()

set(VORNA_TEST_SHARE 12 CACHE STRING "How many cases of a test program one CTest test runs")

# vorna_test(NAME SOURCES a.cpp ... LIBS lib ... [RUNTIME] [DISPLAY_TESTS filter])
# One test program, which CTest runs in shares of its cases (GoogleTest's sharding), each share its
# own CTest test. A process per case would start each instrumented program hundreds of times, a
# quarter of a second each for the app's, while shares of about a dozen cases keep CTest's parallel
# runs busy.
# RUNTIME marks the tests that the ThreadSanitizer build runs too. DISPLAY_TESTS names (as a
# GoogleTest filter) the cases that need a real display: they run on a private Xvfb server, and the
# program's other cases run with no display at all, so neither kind is skipped for want of the other.
function(vorna_test name)
  cmake_parse_arguments(T "RUNTIME" "DISPLAY_TESTS" "SOURCES;LIBS" ${ARGN})
  if(NOT VORNA_TESTS OR NOT T_SOURCES)
    return()
  endif()
  if(VORNA_TSAN AND NOT T_RUNTIME)
    return()
  endif()
  vorna_batches(${name} compiled ${T_SOURCES})
  add_executable(${name} ${compiled})
  target_link_libraries(${name} PRIVATE ${T_LIBS} PlatformTestSupport GTest::gmock)
  vorna_warnings(${name})
  vorna_pch(${name})

  # The shares are counted from the cases the sources declare (a parameterised case counts once);
  # a case added since CMake last ran still runs, in one of the shares there are.
  set(cases 0)
  foreach(source IN LISTS T_SOURCES)
    file(STRINGS ${source} declared REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH declared count)
    math(EXPR cases "${cases} + ${count}")
  endforeach()
  # A program whose cases run for minutes each sets VORNA_TEST_SHARE_<program> to fewer.
  set(per_share ${VORNA_TEST_SHARE})
  if(DEFINED VORNA_TEST_SHARE_${name})
    set(per_share ${VORNA_TEST_SHARE_${name}})
  endif()
  math(EXPR shares "(${cases} + ${per_share} - 1) / ${per_share}")
  if(shares LESS 1)
    set(shares 1)
  endif()

  set(filter "*")
  set(environment "QT_QPA_PLATFORM=offscreen")
  set(runner "")
  if(T_DISPLAY_TESTS)
    set(runner ${PROJECT_SOURCE_DIR}/scripts/test-display.sh)
    add_test(NAME ${name}.display COMMAND ${runner} $<TARGET_FILE:${name}> --gtest_filter=${T_DISPLAY_TESTS})
    set_tests_properties(${name}.display PROPERTIES TIMEOUT 600)
    set(filter "-${T_DISPLAY_TESTS}")
    set(environment "VORNA_TEST_HEADLESS=1")
  endif()
  math(EXPR last "${shares} - 1")
  foreach(share RANGE ${last})
    add_test(NAME ${name}.${share} COMMAND ${runner} $<TARGET_FILE:${name}> --gtest_filter=${filter})
    set_tests_properties(${name}.${share} PROPERTIES TIMEOUT 600
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shares};GTEST_SHARD_INDEX=${share}")
  endforeach()
endfunction()

# vorna_layer(Name [RUNTIME] [DEPENDS Layer ...] [LIBS target ...] [TEST_LIBS target ...] [DISPLAY_TESTS filter])
# A platform layer: library Platform<Name> (alias Platform::<Name>) from platform/<Name>/*.cpp, and
# its tests from platform/Tests/<Name>/*.cpp. Headers are included from the repository root, as
# "platform/<Name>/<Type>.hpp".
function(vorna_layer name)
  cmake_parse_arguments(L "RUNTIME" "DISPLAY_TESTS" "DEPENDS;LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target Platform${name})
  if(sources)
    vorna_add_library(${target} ${sources})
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
  vorna_test(Platform${name}Tests SOURCES ${tests} LIBS ${target} ${L_TEST_LIBS} ${runtime}
    DISPLAY_TESTS "${L_DISPLAY_TESTS}")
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
    vorna_add_library(${target} ${sources})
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
  # one feature's tests build and run apart from another's. The programs are listed largest first,
  # for the same reason as the batches.
  file(GLOB sources_${target}Tests CONFIGURE_DEPENDS ${L_TESTS_DIR}/*.cpp)
  set(programs ${target}Tests)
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
    file(GLOB sources_${target}${name}Tests CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND programs ${target}${name}Tests)
  endforeach()
  set(sized "")
  foreach(name IN LISTS programs)
    vorna_source_size(size ${sources_${name}})
    list(APPEND sized "${size}|${name}")
  endforeach()
  vorna_largest_first(programs ${sized})
  foreach(name IN LISTS programs)
    vorna_test(${name} SOURCES ${sources_${name}} LIBS ${target} ${L_TEST_LIBS})
  endforeach()
endfunction()
