# bash completion for zandrel-tool: subcommands, options, formats and chips,
# as the tool itself lists them; a file wherever none of them goes.
_zandrel_tool()
{
    local IFS=$'\n'
    COMPREPLY=($(compgen -W "$("${COMP_WORDS[0]}" __complete "${COMP_WORDS[@]:1:COMP_CWORD}" 2>/dev/null)" \
        -- "${COMP_WORDS[COMP_CWORD]}"))
}
complete -o default -F _zandrel_tool zandrel-tool
