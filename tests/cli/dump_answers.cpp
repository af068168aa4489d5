/*
 * Builds shell function bodies that answer a command, given as positional parameters, with a JSON
 * array on standard output. Some put a `case` line ahead of reply_with_path's text: a `return`
 * there skips the usual reply, otherwise control falls through to it.
 */
#include "dump_answers.h"

QByteArray reply_with_path()
{
    // The empty loop leaves the last argument in `last`.
    return R"(for last; do :; done
case $last in *error*) e=',"ExifTool:Error":"File is empty"';; *) e=;; esac
printf '[{"SourceFile":"%s"%s}]\n' "$last" "$e")";
}

QByteArray slow_first_files()
{
    // The patterns match endings, so 11.jpg also waits 0.6 s and 12.jpg 0.3 s.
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

namespace {

// The file asked for, the last argument, as the JSON text of a SourceFile, its escape and bell
// characters escaped.
constexpr char source_file[] = R"sh(for last; do :; done
source_file=$(printf '%s' "$last" | sed -e 's/[\\"]/\\&/g' -e 's/\x1b/\\u001b/g' -e 's/\x07/\\u0007/g')
)sh";

} // namespace

QByteArray comment_with_controls()
{
    // printf turns each `\\` of its format into one backslash, so the controls travel as JSON
    // escapes, not raw bytes.
    return source_file
        + QByteArray(R"(printf '[{"SourceFile":"%s","Comment":"\\u001b]0;x\\u0007\\r\\t\\u009b"}]\n' "$source_file")");
}

QByteArray error_with_controls()
{
    return source_file + QByteArray(R"(printf '[{"SourceFile":"%s","ExifTool:Error":"\\u001b[2J"}]\n' "$source_file")");
}

QByteArray an_object_for_each_path()
{
    // `sep` is empty until the first object is added, so commas stand only between objects.
    return R"(objects= sep=
for path; do
    case $path in -*|largefilesupport=1) continue;; esac
    case $path in
    *hang*) sleep 600;;
    *dies*) exit 1;;
    *warns*) echo "Warning: the stand-in's warning" >&2;;
    *renamed*) path=another.jpg;;
    esac
    objects="$objects$sep{\"SourceFile\":\"$path\"}"; sep=,
done
printf '[%s]\n' "$objects")";
}

QByteArray photo_by_name()
{
    // The later cases are independent and combine: iso200-noartist.jpg gets ISO 200 and no Artist.
    return R"(for last; do :; done
case $last in *none*) return;; *empty*) echo '[]'; return;; esac
case $last in *iso200*) iso=200;; *) iso=100;; esac
case $last in *noartist*) artist=;; *) artist=',"EXIF:IFD0:Artist":"Zo\u00eb"';; esac
case $last in *error*) e=',"ExifTool:Error":"File is empty"';; *) e=;; esac
printf '[{"SourceFile":"%s","File:System:FileName":"%s","EXIF:ExifIFD:ISO":%s%s%s}]\n' "$last" "$last" $iso "$artist" "$e")";
}
