# cmake -DNM=nm -DPROGRAM=file -P libc_check.cmake: fails when the statically linked PROGRAM keeps
# a symbol that nothing defines. Only a weak reference can be left so, and the link resolves it to
# address 0: the first call through it would fault at run time. Such a reference is a piece of
# the compiler's libraries that expects glibc, and must be found at link time instead.
execute_process(COMMAND ${NM} --undefined-only ${PROGRAM} OUTPUT_VARIABLE unresolved
                COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${unresolved}" unresolved)
if(unresolved)
  message(FATAL_ERROR "${PROGRAM} refers to symbols that nothing defines:\n${unresolved}")
endif()
