# bash completion for sortena-copy

# Fills COMPREPLY with what compgen offers, one word to a line, so that a name with a space stays
# one word.
_sortena_copy_offer()
{
    local line
    while IFS= read -r line; do
        COMPREPLY+=("$line")
    done < <(compgen "$@")
}

_sortena_copy()
{
    local cur prev
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    # bash splits --sort=natural into --sort, = and natural; readline's word breaks say where.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $cur == --*=* ]]; then
        # The word came whole (COMP_WORDBREAKS without "="): the value follows the option.
        prev=${cur%%=*}
        cur=${cur#*=}
    fi
    case $prev in
        -o|--out)
            _sortena_copy_offer -d -- "$cur"
            return ;;
        --make-list)
            _sortena_copy_offer -f -X '!*.lst' -- "$cur"
            _sortena_copy_offer -d -- "$cur"
            return ;;
        --playlist)
            _sortena_copy_offer -f -X '!*.@(m3u|m3u8|pls|xspf|M3U|M3U8|PLS|XSPF)' -- "$cur"
            _sortena_copy_offer -d -- "$cur"
            return ;;
        --sort)
            _sortena_copy_offer -W 'natural track taken mtime' -- "$cur"
            return ;;
        --convert-to)
            _sortena_copy_offer -W 'mp3 m4a ogg opus' -- "$cur"
            return ;;
        --tags)
            _sortena_copy_offer -W 'track title track,title' -- "$cur"
            return ;;
        # free text, a number, or a name in the output folder: nothing to offer
        --prefix|--suffix|--digits|--start|--write-playlist|--plays|--quality|--fit|--folder-size)
            return ;;
        --device)
            _sortena_copy_offer -W "$(sortena-copy --list-devices 2>/dev/null | cut -f1)" -- "$cur"
            return ;;
    esac
    if [[ $cur == -* ]]; then
        _sortena_copy_offer -W '-o --out -n --dry-run --json -q --quiet --make-list --prefix --suffix --digits
            --start --force -0 --null --playlist --sort --per-category --write-playlist --plays --convert-to --quality --fit
            --tags --id3v23 --verify --folder-size --device --list-devices --update --keep-removed --undo --undo-list
            -h --help -V --version' -- "$cur"
        return
    fi
    local word making= undoing=
    for word in "${COMP_WORDS[@]}"; do
        [[ $word == --make-list || $word == --make-list=* ]] && making=1
        [[ $word == --undo || $word == --undo-list ]] && undoing=1
    done
    if [[ -n $undoing ]]; then
        return  # the undo takes no file
    elif [[ -n $making ]]; then
        _sortena_copy_offer -f -- "$cur"  # the files to put into the list
    else
        _sortena_copy_offer -f -X '!*.lst' -- "$cur"
        _sortena_copy_offer -d -- "$cur"
    fi
}
complete -o filenames -F _sortena_copy sortena-copy
