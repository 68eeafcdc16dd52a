# One sanitizer setting for every target, so that libraries and tests agree.
if(VELMOR_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
    # The test programs leave out UBSan's vptr check, which instruments every use of a polymorphic
    # object and makes them an eighth slower to compile; the library code they test keeps it.
    set(VELMOR_TEST_COMPILE_OPTIONS -fno-sanitize=vptr)
    # Nor are they optimised (a fifth less compile time): the time they run is spent in the
    # libraries, which keep the build type's optimisation. Nor do they carry line tables (a twelfth
    # less): a report still names the test's function, UBSan's its file and line (compiled into the
    # check), and every frame in the libraries keeps file and line.
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
        list(APPEND VELMOR_TEST_COMPILE_OPTIONS -O0 -g0)
    endif()
elseif(VELMOR_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(VELMOR_SANITIZER STREQUAL "fuzzer")
    # clang only: coverage for libFuzzer everywhere; the fuzz targets add the engine when linking.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(NOT VELMOR_SANITIZER STREQUAL "")
    message(FATAL_ERROR "VELMOR_SANITIZER must be empty, 'address', 'thread' or 'fuzzer'")
endif()
