# Writes one manual page: cmake -DSCDOC=... -DSOURCE=x.1.scd -DOUTPUT=x.1 -P ManPage.cmake makes
# x.1.gz. gzip -n leaves out the time stamp, so the same source gives the same package.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE written)
if(NOT written EQUAL 0)
    message(FATAL_ERROR "scdoc could not read ${SOURCE}")
endif()
execute_process(COMMAND gzip -n -9 -f ${OUTPUT} RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
    message(FATAL_ERROR "gzip could not pack ${OUTPUT}")
endif()
