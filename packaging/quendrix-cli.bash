# bash completion for quendrix-cli: the commands, the options, the --mode
# values, and the car files of the game folder given on the line.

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

_quendrix_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W 'list status update restore games help --help --version' -- "$cur")
        return
    fi
    local command=${COMP_WORDS[1]}
    if [[ $command == help ]]; then
        ((COMP_CWORD == 2)) && mapfile -t COMPREPLY < <(compgen -W 'list status update restore games' -- "$cur")
        return
    fi
    if [[ $prev == --mode ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'low medium sabotage' -- "$cur")
        return
    fi
    if [[ $cur == --mode=* ]]; then
        mapfile -t COMPREPLY < <(compgen -P '--mode=' -W 'low medium sabotage' -- "${cur#--mode=}")
        return
    fi

    # The game is the first word after the command that is no option.
    local i word game= game_at=0 options=1
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((options)) && [[ $word == -- ]]; then
            options=0
        elif ((options)) && [[ $word == --mode ]]; then
            ((i++))
        elif ((options)) && [[ $word == -* ]]; then
            :
        elif ((game_at == 0)); then
            game=$word
            game_at=$i
        fi
    done
    # A quoted or ~ game folder as typed; tilde is the only expansion done.
    game=${game/#\~/$HOME}

    if ((options)) && [[ $cur == -* ]]; then
        local words='--help'
        case $command in
            update) words+=' --mode --all --' ;;
            restore) words+=' --all --' ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
        return
    fi
    # games takes no GAME.
    [[ $command == games ]] && return
    if ((game_at == 0)); then
        # GAME: a folder, or the Porsche.exe inside one.
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[eE][xX][eE]' -- "$cur")
        return
    fi
    case $command in
        status | update | restore)
            # Letter case does not count in car names, so neither does it here.
            local car
            while IFS= read -r car; do
                [[ ${car,,} == "${cur,,}"* ]] && COMPREPLY+=("$car")
            done < <(_quendrix_cli_cars "$game")
            ;;
    esac
}
complete -F _quendrix_cli quendrix-cli
