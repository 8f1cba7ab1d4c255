# bash completion for pairsheet-match: its options, the values of --mode and --layout, and files.
_pairsheet_match() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
    --mode)
        mapfile -t COMPREPLY < <(compgen -W 'contains equals starts ends' -- "$cur")
        return
        ;;
    --layout)
        mapfile -t COMPREPLY < <(compgen -W 'single sheets' -- "$cur")
        return
        ;;
    --sheet1 | --sheet2)
        # A sheet's name or number: nothing to offer without reading the file.
        COMPREPLY=()
        return
        ;;
    esac
    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ $word == -- ]] && break
    done
    if [[ $cur == -* && $word != -- ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--ignore-case --ignore-space --umlauts
            --whole-words --mode --header --header1 --header2 --sheet1 --sheet2 --error-values --json
            --layout
            --help --version' -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _pairsheet_match pairsheet-match
