# Runs the ANTLR 3 tool on the formula grammar. Its template warnings are harmless, so its output
# is shown only when it fails.
execute_process(
    COMMAND ${ANTLR3} -fo ${OUTPUT_DIR} -lib ${LIB_DIR} ${GRAMMAR}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "error\\([0-9]+\\)")
    message(FATAL_ERROR "antlr3 failed on ${GRAMMAR}:\n${output}")
endif()
