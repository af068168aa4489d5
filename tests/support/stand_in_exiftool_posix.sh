# A stand-in ExifTool for the tests and the bench on POSIX systems, holding ExifTool's stay-open
# conversation. A script named exiftool runs it in its own shell (`. stand_in_exiftool_posix.sh`),
# having first defined the shell function `answer` where the default will not do. It keeps its
# files in that script's folder, $here.
#
# It reads its arguments from standard input (-@ -), one per line, as ExifTool does. In the
# stay-open conversation (-stay_open True -@ -) each command ends with -execute<N>: the stand-in
# appends the command's arguments to the file `commands` (one per line, then a line "--"), runs
# `answer` on them with N in `number` (it prints the reply and may set `status`), and then writes
# {readyN} to standard output and the -echo4 text, ${status} replaced, to standard error.
# "-stay_open False" makes it write the file `ended` and end. Without -execute, the arguments
# read up to the end of standard input make one command, and the stand-in ends with `answer`'s
# status. The default `answer` prints the file `reply` and a line feed.

here="$(dirname "$0")"
if ! command -v answer > /dev/null; then
    answer() {
        cat "$here/reply"
        echo
    }
fi
# The -echo4 text with ${status} replaced, as ExifTool writes it, without a process per command.
print_echo4() {
    echo4_rest=$echo4
    while :; do
        case $echo4_rest in
        *'${status}'*)
            echo4_head=${echo4_rest%%'${status}'*}
            echo4_rest=${echo4_rest#*'${status}'}
            printf '%s%s' "$echo4_head" "$status" ;;
        *)
            printf '%s\n' "$echo4_rest"
            return ;;
        esac
    done
}

echo4=
set --
while IFS= read -r line; do
    case $line in
    -execute*)
        printf '%s\n' "$@" -- >> "$here/commands"
        status=0
        number=${line#-execute}
        answer "$@"
        printf '{ready%s}\n' "$number"
        if [ -n "$echo4" ]; then print_echo4 >&2; fi
        echo4=
        set -- ;;
    -echo4) IFS= read -r echo4 ;;
    -stay_open) IFS= read -r value; if [ "$value" = False ]; then echo ended > "$here/ended"; exit 0; fi ;;
    *) set -- "$@" "$line" ;;
    esac
done
if [ $# -gt 0 ]; then
    printf '%s\n' "$@" -- >> "$here/commands"
    answer "$@"
fi
