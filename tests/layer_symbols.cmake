# Fails when the layer library needs a symbol that program code defines:
# the layer must link without the program.
#   -DNM=... -DLAYER=<archive> -DPROGRAM=<archive;archive;...>
cmake_policy(VERSION 3.16)
function(symbols out)
    execute_process(COMMAND ${NM} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NM} ${ARGN} failed")
    endif()
    string(REGEX MATCHALL "[^\n]+" lines "${text}")
    set(${out} ${lines} PARENT_SCOPE)
endfunction()

# "name type ...", POSIX format; archive member headers have no type.
function(names_of_type out types)
    set(names)
    foreach(line IN LISTS ARGN)
        if(line MATCHES "^([^ ]+) ([${types}]) ")
            list(APPEND names ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

symbols(layer_lines -P ${LAYER})
names_of_type(needed "U" ${layer_lines})
names_of_type(provided "TDBRVWu" ${layer_lines})
list(REMOVE_ITEM needed ${provided})

symbols(program_lines -P ${PROGRAM})
names_of_type(program_defined "TDBR" ${program_lines})

# What the layer needs and the program defines.
set(elsewhere ${needed})
list(REMOVE_ITEM elsewhere ${program_defined})
set(bad ${needed})
if(elsewhere)
    list(REMOVE_ITEM bad ${elsewhere})
endif()
if(bad)
    list(REMOVE_DUPLICATES bad)
    message(FATAL_ERROR "the layer needs program symbols: ${bad}")
endif()
message(STATUS "the layer links without the program")
