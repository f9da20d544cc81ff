# cmake -DNM=<nm> -DOUT=<list> -DMODULES=<module>,<module> -P exports.cmake
# Writes the linker's dynamic list of the names the modules take from the
# executable: every name they leave undefined (those the executable does
# not define are left to the libraries that do), but the C++ library's.
string(REPLACE "," ";" modules "${MODULES}")
set(names)
foreach(module IN LISTS modules)
    execute_process(COMMAND ${NM} -D --undefined-only ${module} OUTPUT_VARIABLE out RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} could not read ${module}")
    endif()
    string(REGEX MATCHALL "[Uw] [^\n]+" lines "${out}")
    foreach(line IN LISTS lines)
        # The C++ library's names stay the shared library's: the executable
        # holds a copy of its own, and a module and the libraries it opens
        # (muParser catches and throws again) must keep to one copy.
        if(line MATCHES "@(GLIBCXX|CXXABI|GCC)_")
            continue()
        endif()
        string(REGEX REPLACE "^[Uw] ([^@]+).*$" "\\1" name "${line}")
        list(APPEND names "${name}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
    string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUT} "${text}")
