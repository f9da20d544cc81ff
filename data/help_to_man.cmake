# Writes the manual page of zandrel-tool from the tool's own --help texts, so
# that the page always says what the program says, with the examples beside
# this script and the date of the latest changelog entry.
#   cmake -DTOOL=<zandrel-tool> -DOUTPUT=<zandrel-tool.1> -DVERSION=<x.y> -P help_to_man.cmake

function(help out)
    execute_process(COMMAND ${TOOL} ${ARGN} --help
        OUTPUT_VARIABLE text RESULT_VARIABLE status ENCODING UTF-8)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "zandrel-tool ${ARGN} --help failed: ${status}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A help text in roff: its prose flows as the reader's terminal allows; usage
# lines, headings and the indented tables stay as printed. Backslashes, and dots
# or apostrophes that would start a request, are made harmless; hyphens are
# minus signs, as options and formulas need, and a formula's operators keep
# their operands on their line.
function(roff out text)
    set(result "")
    set(mode fi)
    string(STRIP "${text}" text)
    string(APPEND text "\n")
    while(NOT text STREQUAL "")
        string(FIND "${text}" "\n" end)
        string(SUBSTRING "${text}" 0 ${end} line)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${text}" ${end} -1 text)
        string(REPLACE "\\" "\\e" line "${line}")
        string(REPLACE "-" "\\-" line "${line}")
        string(REGEX REPLACE " ([+=<>/]|·|\\\\-) " "\\\\ \\1\\\\ " line "${line}")
        string(REGEX REPLACE "^([.'])" "\\\\&\\1" line "${line}")
        if(line STREQUAL "")
            set(wanted fi)
            set(line ".PP")
        elseif(line MATCHES "^ |:$|^Utilisation")
            set(wanted nf)
        else()
            set(wanted fi)
        endif()
        if(NOT wanted STREQUAL mode)
            string(APPEND result ".${wanted}\n")
            set(mode ${wanted})
        endif()
        string(APPEND result "${line}\n")
    endwhile()
    if(mode STREQUAL nf)
        string(APPEND result ".fi\n")
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

help(main)
# The first line names the tool; the subcommands are listed two spaces in,
# after the line that ends with "commandes:".
string(REGEX MATCH "^[^\n]*" summary "${main}")
string(REGEX REPLACE " : .*" "" summary "${summary}")
string(REGEX MATCH "commandes:\n(  [a-z]+ [^\n]*\n)+" listed "${main}")
string(REGEX MATCHALL "\n  [a-z]+" subcommands "${listed}")
if(NOT subcommands)
    message(FATAL_ERROR "zandrel-tool --help lists no subcommand")
endif()

# The synopsis is the usage line of --help: the tool in bold, the words the
# user replaces in italics.
string(REGEX MATCH "Utilisation: zandrel-tool ([^\n]*)" usage "${main}")
if(NOT usage)
    message(FATAL_ERROR "zandrel-tool --help has no usage line")
endif()
set(synopsis "${CMAKE_MATCH_1}")
string(REPLACE "-" "\\-" synopsis "${synopsis}")
string(REGEX REPLACE "([A-ZÉÈ][A-ZÉÈ\\-]+)" "\\\\fI\\1\\\\fR" synopsis "${synopsis}")

# The date of the release the page comes with, as the changelog gives it.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog signature REGEX "^ -- " LIMIT_COUNT 1)
if(NOT signature MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "data/changelog: no date in its latest entry")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
if(month LESS 10)
    set(month 0${month})
endif()
if(day LESS 10)
    set(day 0${day})
endif()

file(READ ${CMAKE_CURRENT_LIST_DIR}/zandrel-tool.examples examples)

roff(body "${main}")
# No word is cut at a line's end: a cut option or formula would be misread.
set(page ".TH ZANDREL-TOOL 1 ${year}-${month}-${day} \"Zandrel ${VERSION}\" \"Commandes\"\n.nh\n")
string(APPEND page ".SH NOM\nzandrel\\-tool \\- ${summary}\n")
string(APPEND page ".SH SYNOPSIS\n.B zandrel\\-tool\n${synopsis}\n")
string(APPEND page ".SH DESCRIPTION\n${body}")
string(APPEND page ".SH SOUS-COMMANDES\n")
foreach(name IN LISTS subcommands)
    string(STRIP "${name}" name)
    help(text ${name})
    roff(body "${text}")
    string(APPEND page ".SS ${name}\n${body}")
endforeach()
string(APPEND page ".SH EXEMPLES\n${examples}")
string(APPEND page ".SH \"VOIR AUSSI\"\n.BR zandrel (1),\n.BR srec_cat (1)\n")
file(WRITE ${OUTPUT} "${page}")
