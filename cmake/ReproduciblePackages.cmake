# Run by cpack after each generator (CPACK_POST_BUILD_SCRIPTS): see ReproduciblePackages.sh.
execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/ReproduciblePackages.sh" ${CPACK_PACKAGE_FILES}
    COMMAND_ERROR_IS_FATAL ANY)
