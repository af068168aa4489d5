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

QByteArray an_object_for_each_path()
{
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
    return R"(for last; do :; done
case $last in *none*) return;; *empty*) echo '[]'; return;; esac
case $last in *iso200*) iso=200;; *) iso=100;; esac
case $last in *noartist*) artist=;; *) artist=',"EXIF:IFD0:Artist":"Zo\u00eb"';; esac
case $last in *error*) e=',"ExifTool:Error":"File is empty"';; *) e=;; esac
printf '[{"SourceFile":"%s","File:System:FileName":"%s","EXIF:ExifIFD:ISO":%s%s%s}]\n' "$last" "$last" $iso "$artist" "$e")";
}
