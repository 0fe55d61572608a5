# bash completion for quendrix-cli: the commands, the options, the --mode
# values, and the car files of the game folder given on the line.
# Its word lists come from quendrix-cli's own records of its commands and
# modes, filled in by the build (cli/CompletionWords.cpp).

# The car file names (*.ais) of the game given as GAME: the game folder or its
# Porsche.exe; letter case does not count, as in quendrix-cli itself.
_quendrix_cli_cars()
{
    local game=$1 restore_glob
    [[ -d $game ]] || game=${game%/*}
    [[ -d $game ]] || return
    # Bracketed letters make each level a pattern, which nocaseglob then
    # matches in any letter case.
    restore_glob=$(shopt -p nocaseglob nullglob)
    shopt -s nocaseglob nullglob
    local path
    for path in "$game"/[g]amedata/[s]imulation/[a]icardata/*.[a]is; do
        [[ -f $path ]] && printf '%s\n' "${path##*/}"
    done
    eval "$restore_glob"
}

# A word as the shell will pass it: quotes and backslashes taken away, a
# leading ~ expanded; a word still being typed may lack its closing quote. A
# word that would run something ($, `) is only tilde-expanded, since
# completing must not run what the line holds.
_quendrix_cli_word()
{
    local word=$1
    if [[ $word == *[\$\`]* ]]; then
        __expand_tilde_by_ref word
        printf '%s' "$word"
    else
        dequote "$word" || dequote "$word\"" || dequote "$word'"
    fi
}

_quendrix_cli()
{
    local cur prev words cword split
    # -s: --mode=VALUE is split into prev (--mode) and cur (VALUE), as
    # readline completes only what follows the =.
    _init_completion -s || return

    if ((cword == 1)); then
        mapfile -t COMPREPLY < <(compgen -W '@COMMANDS@ help --help --version' -- "$cur")
        return
    fi
    local command=${words[1]}
    if [[ $command == help ]]; then
        ((cword == 2)) && mapfile -t COMPREPLY < <(compgen -W '@COMMANDS@' -- "$cur")
        return
    fi
    if [[ $prev == --mode ]]; then
        mapfile -t COMPREPLY < <(compgen -W '@MODES@' -- "$cur")
        return
    fi

    # The game is the first word after the command that is no option.
    local i word game= game_at=0 options=1
    for ((i = 2; i < cword; i++)); do
        word=${words[i]}
        if ((options)) && [[ $word == -- ]]; then
            options=0
        elif ((options)) && [[ $word == --mode ]]; then
            ((i++))
        elif ((options)) && [[ $word == -* ]]; then
            :
        elif ((game_at == 0)); then
            game=$(_quendrix_cli_word "$word")
            game_at=$i
        fi
    done

    if ((options)) && [[ $cur == -* ]]; then
        local opts='--help'
        case $command in
@OPTIONS_OF_COMMANDS@
        esac
        mapfile -t COMPREPLY < <(compgen -W "$opts" -- "$cur")
        return
    fi
    # Some commands take no GAME.
    case $command in
        @COMMANDS_WITHOUT_GAME@) return ;;
    esac
    if ((game_at == 0)); then
        # GAME: a folder, or the Porsche.exe inside one, by the name as the
        # shell passes it; readline puts back the quotes or backslashes the
        # line needs. (The library's _filedir would escape the name again,
        # which inside quotes matches nothing.)
        local typed
        typed=$(_quendrix_cli_word "$cur")
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$typed"; compgen -f -X '!*.@(exe|EXE)' -- "$typed")
        return
    fi
    case $command in
        @COMMANDS_WITH_CARS@)
            # Letter case does not count in car names, so neither does it here.
            local car typed
            typed=$(_quendrix_cli_word "$cur")
            compopt -o filenames 2>/dev/null
            while IFS= read -r car; do
                [[ ${car,,} == "${typed,,}"* ]] && COMPREPLY+=("$car")
            done < <(_quendrix_cli_cars "$game")
            ;;
    esac
}
complete -F _quendrix_cli quendrix-cli
