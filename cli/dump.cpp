#include "dump.h"

#include "clipboard_text.h"
#include "exiftool_path.h"
#include "extraction.h"

#include <QIODevice>

namespace kestrova {
namespace {

constexpr char usage[] = "usage: kestrova-dump [--help] [--version] [--] FILE...\n";
constexpr char help[] =
    "Prints the metadata of image and video files as ExifTool reads it, grouped by\n"
    "namespace, in the text that Kestrova's \"Copy Output to Clipboard\" gives.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         take every later argument as a file, even one starting with '-'\n"
    "\n"
    "Exit status: 0 when every file gave its metadata (or had none), 1 when any could\n"
    "not be read, 2 for a usage error.\n";

} // namespace

int run_dump(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    QStringList files;
    bool options_ended = false;
    for (const QString &argument : arguments) {
        if (options_ended || argument == u"-" || !argument.startsWith(u'-')) {
            files.append(argument);
        } else if (argument == u"--") {
            options_ended = true;
        } else if (argument == u"--help" || argument == u"-h") {
            out.write(usage);
            out.write("\n");
            out.write(help);
            return 0;
        } else if (argument == u"--version") {
            out.write("kestrova-dump " KESTROVA_VERSION "\n");
            return 0;
        } else {
            err.write("kestrova-dump: unknown option '" + argument.toUtf8() + "'\n" + usage);
            return 2;
        }
    }
    if (files.isEmpty()) {
        err.write(usage);
        return 2;
    }
    int status = 0;
    for (const QString &file : files) {
        const ExtractionOutcome outcome = run_extraction(EXIFTOOL_PATH, file);
        if (outcome.kind == ExtractionOutcome::Kind::Failed)
            status = 1;
        out.write(clipboard_text(outcome.rows).toUtf8());
    }
    return status;
}

} // namespace kestrova
