# What zsh's completion offers for a command line: an interactive zsh on a pseudo-terminal loads
# the completion, the line is typed with a tab, and every match handed to compadd is printed.
#   zsh -f complete.zsh COMPLETION_DIR WORK_DIR 'sortena-copy --sort='
zmodload zsh/zpty
local dir=$1 work=$2 line=$3 hits=$(mktemp)
zpty shell zsh -f -i
zpty -w shell "PS1=''; fpath=(${(q)dir} \$fpath); autoload -U compinit; compinit -u -D; cd ${(q)work}"
zpty -w shell "compadd() { local -a found; builtin compadd -A found \"\$@\"; print -rl -- \$found >> ${(q)hits}; builtin compadd \"\$@\"; }"
zpty -w shell "zstyle ':completion:*' menu no"
# Each wait is for a text only running the command prints, not its echo.
zpty -w shell 'print ready-$((6*7))'
zpty -r -m shell reply '*ready-42*'
zpty -n -w shell "$line"$'\t'
zpty -n -w shell $'\C-e\C-u print done-$((6*7))\n'
zpty -r -m shell reply '*done-42*'
zpty -d shell
sort -u $hits
rm -f $hits
