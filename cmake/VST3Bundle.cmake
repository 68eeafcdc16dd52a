# velmor_add_vst3_bundle(<Name> OUTPUT_DIRECTORY <dir> SOURCES <files>... [LIBS <targets>...]
#                        [EDITOR_LIBS <targets>...] [TARGET <target>])
#   A Linux VST3 bundle <dir>/<Name>.vst3/Contents/x86_64-linux/<Name>.so (target <Name>VST3 unless named) from
#   the bundle's entry points and the given sources, which define the product's
#   VelmorExt::VST3Plugin::DescribeVST3PluginClass. A linker version script exports only the
#   entry points.
#   EDITOR_LIBS splits the bundle in two: <Name>.so holds the framework areas LIBS reach, and
#   <Name>Editor.so beside it those that only EDITOR_LIBS reach (the GUI, its graphics, fonts
#   and X11 libraries, the skin's script engine). The processing half loads the editor half with
#   dlopen when it first needs it (Module/VST3EditorLibraryLoader.cpp), so a host that never opens
#   the editor loads none of its libraries. The processing half then also exports its C++ symbols
#   for the editor half to link against, bound to itself (-Bsymbolic); the target <Name>VST3
#   builds both.
set(VELMOR_VST3_MODULE_DIR ${CMAKE_CURRENT_LIST_DIR}/../Source/Ext/VST3Plugin/Module)

# The framework areas (Velmor* static libraries) the given targets reach through their link
# dependencies, and the other libraries those areas link (system libraries, imported targets).
function(velmor_area_closure areasVar othersVar)
    set(pending ${ARGN})
    set(areas "")
    set(others "")
    while(pending)
        list(POP_FRONT pending item)
        if(item MATCHES "^\\$<LINK_LIBRARY:WHOLE_ARCHIVE,(.+)>$")
            set(item ${CMAKE_MATCH_1})
        elseif(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
            set(item ${CMAKE_MATCH_1})
        endif()
        if(TARGET ${item})
            get_target_property(aliased ${item} ALIASED_TARGET)
            if(aliased)
                set(item ${aliased})
            endif()
        endif()
        if(item MATCHES "^Velmor" AND TARGET ${item})
            if(NOT item IN_LIST areas)
                list(APPEND areas ${item})
                get_target_property(deps ${item} LINK_LIBRARIES)
                if(deps)
                    list(APPEND pending ${deps})
                endif()
            endif()
        elseif(NOT item IN_LIST others)
            list(APPEND others ${item})
        endif()
    endwhile()
    set(${areasVar} ${areas} PARENT_SCOPE)
    set(${othersVar} ${others} PARENT_SCOPE)
endfunction()

# -Wl,--no-undefined, which has every symbol of a bundle half resolved at link time, or nothing when
# a sanitizer's runtime is left to the program that loads the bundle: clang links that runtime into
# executables only (unless -shared-libsan), g++ links its shared runtime into the module too (unless
# -static-libasan and the like). Decided from every flag in use, VELMOR_SANITIZER's and those given
# through CMAKE_CXX_FLAGS or the linker flags (as fuzzing setups do).
function(velmor_no_undefined_option outVar)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    get_directory_property(compileOptions DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
    get_directory_property(linkOptions DIRECTORY ${CMAKE_SOURCE_DIR} LINK_OPTIONS)
    set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_SHARED_LINKER_FLAGS}"
              "${CMAKE_SHARED_LINKER_FLAGS_${config}} ${CMAKE_MODULE_LINKER_FLAGS}"
              "${CMAKE_MODULE_LINKER_FLAGS_${config}} ${compileOptions} ${linkOptions}")
    string(JOIN " " flags ${flags})
    set(runtimeLeftToLoader OFF)
    if(flags MATCHES "-fsanitize=")
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT flags MATCHES "-shared-libsan")
            set(runtimeLeftToLoader ON)
        elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND flags MATCHES "-static-lib(asan|tsan|ubsan|lsan|hwasan)")
            set(runtimeLeftToLoader ON)
        endif()
    endif()
    if(runtimeLeftToLoader)
        set(${outVar} "" PARENT_SCOPE)
    else()
        set(${outVar} -Wl,--no-undefined PARENT_SCOPE)
    endif()
endfunction()

function(velmor_bundle_target_properties target name outputDirectory)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${name}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${outputDirectory}/${name}.vst3/Contents/x86_64-linux)
endfunction()

function(velmor_add_vst3_bundle name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY;TARGET" "SOURCES;LIBS;EDITOR_LIBS" ${ARGN})
    set(target ${name}VST3)
    if(ARG_TARGET)
        set(target ${ARG_TARGET})
    endif()
    if(NOT ARG_EDITOR_LIBS)
        add_library(${target} MODULE ${VELMOR_VST3_MODULE_DIR}/VST3ModuleExports.cpp ${ARG_SOURCES})
        velmor_whole(ARG_LIBS)
        target_link_libraries(${target} PRIVATE ${ARG_LIBS})
        velmor_bundle_target_properties(${target} ${name} ${ARG_OUTPUT_DIRECTORY})
        set_target_properties(${target} PROPERTIES LINK_DEPENDS ${VELMOR_VST3_MODULE_DIR}/VST3Exports.map)
        target_link_options(${target} PRIVATE -Wl,--version-script=${VELMOR_VST3_MODULE_DIR}/VST3Exports.map)
        return()
    endif()

    velmor_area_closure(mainAreas mainOthers ${ARG_LIBS})
    velmor_area_closure(editorAreas editorOthers ${ARG_EDITOR_LIBS})
    list(REMOVE_ITEM editorAreas ${mainAreas})
    # The editor half links the shared libraries it uses itself; a static archive stays in the
    # processing half alone, so that its state exists once.
    foreach(other IN LISTS mainOthers)
        if(other MATCHES "\\.a$")
            list(REMOVE_ITEM editorOthers ${other})
        endif()
    endforeach()

    # The processing half: a shared library (the editor half links it), loaded by hosts like a module.
    set(main ${target}Processing)
    list(TRANSFORM mainAreas REPLACE "^(.+)$" "$<TARGET_OBJECTS:\\1>" OUTPUT_VARIABLE mainObjects)
    add_library(${main} SHARED ${VELMOR_VST3_MODULE_DIR}/VST3ModuleExports.cpp
                ${VELMOR_VST3_MODULE_DIR}/VST3EditorLibraryLoader.cpp ${ARG_SOURCES} ${mainObjects})
    target_include_directories(${main} PRIVATE ${VELMOR_SOURCE_ROOT}/Common ${VELMOR_SOURCE_ROOT})
    target_compile_definitions(${main} PRIVATE VELMOR_EDITOR_LIBRARY="${name}Editor.so")
    target_link_libraries(${main} PRIVATE ${mainOthers} ${CMAKE_DL_LIBS})
    velmor_bundle_target_properties(${main} ${name} ${ARG_OUTPUT_DIRECTORY})
    # The entry points, and the C++ names under a version of the bundle's own: the editor half's
    # references carry it, so they bind to this module alone, whatever else a host has loaded.
    string(TOUPPER "${name}_HALVES" halves)
    set(exports ${CMAKE_CURRENT_BINARY_DIR}/${main}.map)
    file(CONFIGURE OUTPUT ${exports} CONTENT "VST3_MODULE {
    global:
        ModuleEntry;
        ModuleExit;
        GetPluginFactory;
        bundleEntry;
        bundleExit;
    local:
        *;
};
${halves} {
    global:
        extern \"C++\" {
            *::*;
        };
} VST3_MODULE;
")
    set_target_properties(${main} PROPERTIES LINK_DEPENDS ${exports})
    velmor_no_undefined_option(noUndefined)
    target_link_options(${main} PRIVATE -Wl,--version-script=${exports} -Wl,-Bsymbolic ${noUndefined})
    add_dependencies(${main} ${mainAreas})

    # The editor half: its own areas, linked against the processing half for everything else.
    set(editor ${target}Editor)
    list(TRANSFORM editorAreas REPLACE "^(.+)$" "$<TARGET_OBJECTS:\\1>" OUTPUT_VARIABLE editorObjects)
    add_library(${editor} MODULE ${editorObjects})
    target_link_libraries(${editor} PRIVATE ${main} ${editorOthers})
    velmor_bundle_target_properties(${editor} ${name}Editor ${ARG_OUTPUT_DIRECTORY})
    set_target_properties(${editor} PROPERTIES LINKER_LANGUAGE CXX BUILD_RPATH_USE_ORIGIN ON
                          LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}/${name}.vst3/Contents/x86_64-linux)
    target_link_options(${editor} PRIVATE ${noUndefined})
    add_dependencies(${editor} ${editorAreas})

    add_custom_target(${target} DEPENDS ${main} ${editor})
endfunction()
