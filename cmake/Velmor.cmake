# Helpers that keep every framework area's CMakeLists.txt a few lines long.
#
# velmor_add_library(<Area> [RECURSE] [SUBDIRS <folders>...] [DEPS <targets>...]
#                    [PRIVATE_DEPS <targets>...] [SOURCES <files>...])
#   A static library VelmorXxx (alias Velmor::Xxx) from the *.cpp files of the calling folder
#   (and all its subfolders with RECURSE, or just the named SUBDIRS, whose namespaces belong to
#   the same area, such as DataModel/Objects). <Area> is the path below Velmor, e.g. Core or Audio/DSP.
#   Every library sees Source/Common and Source as include roots, so headers are included as
#   "Velmor/Core/Text/CCharString.h" or "Platform/Text/PrecomposedUTF8.h"; scripts/check-includes.py
#   allows only the headers of the areas named in DEPS and PRIVATE_DEPS (and what their DEPS
#   reach), plus interfaces (I*.h) of any area.
#
# velmor_add_test(<Area> LIBS <targets>... [DEPS <targets>...] [TSAN] [THREADED <files>...])
#   One GoogleTest binary VelmorXxxTests from the *.cpp files of the calling folder and its
#   subfolders, except those with a CMakeLists.txt of their own. LIBS are linked whole, so
#   classes that register themselves from static initialisers are never dropped by the linker.
#   Every test binary also links the shared test helpers of Tests/Support (Velmor::Testing, with
#   the allocation counter's operator new). TSAN puts the binary into the ThreadSanitizer run.
#   THREADED does too, but the ThreadSanitizer build compiles only the files named (relative to
#   the folder): those with a test that runs code on more than one thread, directly or through
#   the classes it tests, and the helpers they need. A test on one thread has no race to find;
#   it runs in the AddressSanitizer build, which compiles every file. A new test that starts
#   threads in a file not listed is not checked for races until its file is added.
#
# Both compile as unity builds in the sanitizer builds (see VELMOR_UNITY_BUILD below).

set(VELMOR_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/Source)

# The builds of the test run (the two sanitizer builds and the Release bundle) compile libraries and
# test binaries as unity builds: a batch of sources shares one parse of the framework and GoogleTest
# headers and one copy of their template instances, which is most of a file's compile time. The
# fuzzing build compiles file by file, which keeps every source compiling on its own. A file that
# cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION.
if(VELMOR_SANITIZER STREQUAL "address" OR VELMOR_SANITIZER STREQUAL "thread" OR CMAKE_BUILD_TYPE STREQUAL "Release")
    set(_unityDefault ON)
else()
    set(_unityDefault OFF)
endif()
option(VELMOR_UNITY_BUILD "Compile the framework libraries and the tests as unity builds" ${_unityDefault})
# 0 puts each target's sources into one batch, which shows every name clash at once. A Release
# build (the bundle a user installs, and the one the test command's scanner checks) compiles each
# library in one batch: about a quarter less compile time than batches of 8, and it is rarely
# edited and built again; other builds batch by 8, so that an edit recompiles only its batch.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    set(_unityBatchDefault 0)
else()
    set(_unityBatchDefault 8)
endif()
set(VELMOR_UNITY_BATCH_SIZE ${_unityBatchDefault} CACHE STRING "Sources per unity batch")
# The test programs (and the fuzz replay) may batch apart from the libraries. scripts/test.sh
# compiles each in one batch (0): under the sanitizers that takes about a third less time than
# batches of 8, but an edit to one test file then recompiles its whole program, so by default
# they batch like the libraries.
set(VELMOR_TEST_UNITY_BATCH_SIZE "" CACHE STRING
    "Sources per unity batch of a test program; empty: VELMOR_UNITY_BATCH_SIZE")
set(VELMOR_FILE_BY_FILE_AREAS "")

function(velmor_unity target area)
    if(VELMOR_UNITY_BUILD AND NOT area IN_LIST VELMOR_FILE_BY_FILE_AREAS)
        # At the end of the folder, after its CMakeLists.txt has marked the files to leave out.
        # (A deferred call reads its arguments when it runs, so the target name goes in as text.)
        cmake_language(EVAL CODE "cmake_language(DEFER CALL velmor_write_unity_batches ${target})")
    endif()
endfunction()

# The batches include their sources by paths below the include roots (Tests, Source/Common, Source),
# not by absolute paths as CMake's own UNITY_BUILD does: __FILE__ and the batch text then stay the
# same in every clone, so the compiler cache hits across clones (CCACHE_BASEDIR).
function(velmor_write_unity_batches target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(sourceDir ${target} SOURCE_DIR)
    get_target_property(type ${target} TYPE)
    set(batchSize ${VELMOR_UNITY_BATCH_SIZE})
    if(type STREQUAL "EXECUTABLE" AND NOT VELMOR_TEST_UNITY_BATCH_SIZE STREQUAL "")
        set(batchSize ${VELMOR_TEST_UNITY_BATCH_SIZE})
    endif()
    set(includes "")
    foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${sourceDir})
        get_source_file_property(skip ${path} SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(options ${path} COMPILE_OPTIONS)
        get_source_file_property(definitions ${path} COMPILE_DEFINITIONS)
        if(NOT path MATCHES "\\.cpp$" OR skip OR options OR definitions)
            continue()
        endif()
        set(include ${path})
        foreach(root ${CMAKE_SOURCE_DIR}/Tests ${CMAKE_SOURCE_DIR}/Fuzz ${VELMOR_SOURCE_ROOT}/Common ${VELMOR_SOURCE_ROOT})
            string(FIND "${path}" "${root}/" at)
            if(at EQUAL 0)
                file(RELATIVE_PATH include ${root} ${path})
                break()
            endif()
        endforeach()
        list(APPEND includes "${include}")
        set_source_files_properties(${path} PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    set(batches "")
    set(text "")
    set(count 0)
    list(LENGTH includes left)
    foreach(include IN LISTS includes)
        string(APPEND text "#include \"${include}\"\n")
        math(EXPR count "${count} + 1")
        math(EXPR left "${left} - 1")
        if(count EQUAL batchSize OR left EQUAL 0)
            list(LENGTH batches index)
            set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}Unity/batch${index}.cpp)
            file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
            list(APPEND batches ${batch})
            set(text "")
            set(count 0)
        endif()
    endforeach()
    target_sources(${target} PRIVATE ${batches})
    if(type STREQUAL "EXECUTABLE" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A batch includes each test file like a header, where a fixture in an anonymous namespace
        # would draw this warning; in a test file it is fine.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

function(velmor_target_name area out)
    string(REPLACE "/" "" flat ${area})
    set(${out} Velmor${flat} PARENT_SCOPE)
endfunction()

# Framework libraries are always linked whole, wherever they are named, because the linker
# refuses one library linked both whole and plain in one binary.
macro(velmor_whole listVar)
    set(_wrapped "")
    foreach(_lib IN LISTS ${listVar})
        if(_lib MATCHES "^Velmor")
            list(APPEND _wrapped "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
        else()
            list(APPEND _wrapped "${_lib}")
        endif()
    endforeach()
    set(${listVar} ${_wrapped})
endmacro()

function(velmor_add_library area)
    cmake_parse_arguments(ARG "RECURSE" "" "DEPS;PRIVATE_DEPS;SOURCES;SUBDIRS" ${ARGN})
    velmor_target_name(${area} target)
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    endif()
    foreach(sub IN LISTS ARG_SUBDIRS)
        file(GLOB subSources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.c)
        list(APPEND sources ${subSources})
    endforeach()
    list(APPEND sources ${ARG_SOURCES})
    if(NOT sources)
        # An area whose first classes are still to come builds as an empty library.
        set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${target}Empty.cpp)
        file(CONFIGURE OUTPUT ${placeholder} CONTENT "// ${target} has no sources yet\n")
        set(sources ${placeholder})
    endif()
    add_library(${target} STATIC ${sources})
    velmor_unity(${target} ${area})
    string(REPLACE "/" "::" aliasName ${area})
    add_library(Velmor::${aliasName} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${VELMOR_SOURCE_ROOT}/Common ${VELMOR_SOURCE_ROOT})
    # A split bundle links the areas' libraries itself (cmake/VST3Bundle.cmake), from another folder.
    foreach(dep IN LISTS ARG_DEPS ARG_PRIVATE_DEPS)
        if(TARGET ${dep} AND NOT dep MATCHES "^Velmor")
            get_target_property(imported ${dep} IMPORTED)
            get_target_property(global ${dep} IMPORTED_GLOBAL)
            get_target_property(home ${dep} SOURCE_DIR)
            if(imported AND NOT global AND home STREQUAL CMAKE_CURRENT_SOURCE_DIR)
                set_target_properties(${dep} PROPERTIES IMPORTED_GLOBAL TRUE)
            endif()
        endif()
    endforeach()
    velmor_whole(ARG_DEPS)
    velmor_whole(ARG_PRIVATE_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY VELMOR_LIBRARIES ${target})
endfunction()

function(velmor_add_test area)
    cmake_parse_arguments(ARG "TSAN" "" "LIBS;DEPS;THREADED" ${ARGN})
    velmor_target_name(${area} base)
    set(target ${base}Tests)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # A subfolder with its own CMakeLists.txt holds the tests of another area (AppEngine/Formula).
    file(GLOB_RECURSE nestedLists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list IN LISTS nestedLists)
        get_filename_component(nested ${list} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${nested}/")
    endforeach()
    if(ARG_THREADED)
        set(ARG_TSAN ON)
        set(threaded "")
        foreach(file IN LISTS ARG_THREADED)
            get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            if(NOT path IN_LIST sources)
                message(FATAL_ERROR "${target}: THREADED names ${file}, which is not one of its test files")
            endif()
            list(APPEND threaded ${path})
        endforeach()
        if(VELMOR_SANITIZER STREQUAL "thread")
            set(sources ${threaded})
        endif()
    endif()
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    velmor_unity(${target} ${area})
    target_compile_options(${target} PRIVATE ${VELMOR_TEST_COMPILE_OPTIONS})
    velmor_whole(ARG_LIBS)
    velmor_whole(ARG_DEPS)
    set(support Velmor::Testing)
    velmor_whole(support)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${ARG_DEPS} ${support} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES TIMEOUT 600)
    if(ARG_TSAN)
        set_tests_properties(${target} PROPERTIES LABELS tsan)
        set_property(GLOBAL APPEND PROPERTY VELMOR_TSAN_TESTS ${target})
    endif()
endfunction()
