# velmor_add_vst3_bundle(<Name> OUTPUT_DIRECTORY <dir> SOURCES <files>... [LIBS <targets>...] [TARGET <target>])
#   A Linux VST3 bundle <dir>/<Name>.vst3/Contents/x86_64-linux/<Name>.so (target <Name>VST3 unless named) from
#   the bundle's entry points and the given sources, which define the product's
#   VelmorExt::VST3Plugin::DescribeVST3PluginClass. A linker version script exports only the
#   entry points.
set(VELMOR_VST3_MODULE_DIR ${CMAKE_CURRENT_LIST_DIR}/../Source/Ext/VST3Plugin/Module)

function(velmor_add_vst3_bundle name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY;TARGET" "SOURCES;LIBS" ${ARGN})
    set(target ${name}VST3)
    if(ARG_TARGET)
        set(target ${ARG_TARGET})
    endif()
    add_library(${target} MODULE ${VELMOR_VST3_MODULE_DIR}/VST3ModuleExports.cpp ${ARG_SOURCES})
    velmor_whole(ARG_LIBS)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${name}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}/${name}.vst3/Contents/x86_64-linux
        LINK_DEPENDS ${VELMOR_VST3_MODULE_DIR}/VST3Exports.map)
    target_link_options(${target} PRIVATE -Wl,--version-script=${VELMOR_VST3_MODULE_DIR}/VST3Exports.map)
endfunction()
