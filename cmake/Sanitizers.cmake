# One sanitizer setting for every target, so that libraries and tests agree.
if(VELMOR_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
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
