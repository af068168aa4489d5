/*
 * Supplies shell code that prints canned JSON replies. Bodies with special cases handle them first
 * and end in reply_with_path, whose empty loop leaves the last argument, the file's path, in
 * $last; an early return skips that part.
 */
#include "dump_answers.h"

QByteArray reply_with_path()
{
    return R"(for last; do :; done
case $last in *error*) e=',"ExifTool:Error":"File is empty"';; *) e=;; esac
printf '[{"SourceFile":"%s"%s}]\n' "$last" "$e")";
}

QByteArray slow_first_files()
{
    return R"(echo $$ >> "$here/pids"
case "$*" in *1.jpg) sleep 0.6;; *2.jpg) sleep 0.3;; esac
)" + reply_with_path();
}

QByteArray two_objects_for_a_pattern()
{
    return R"(case "$*" in *\**) printf '[{"SourceFile":"a.jpg"},{"SourceFile":"b.jpg"}]\n'; return;; esac
)" + reply_with_path();
}

QByteArray no_reply_for_none()
{
    return R"(case "$*" in *none*) return;; esac
)" + reply_with_path();
}

QByteArray comment_with_controls() { return R"(printf '[{"Comment":"\\u001b]0;x\\u0007\\r\\t\\u009b"}]\n')"; }

QByteArray error_with_controls() { return R"(printf '[{"ExifTool:Error":"\\u001b[2J"}]\n')"; }
