#include "dump.h"

#include "clipboard_text.h"
#include "command_line.h"
#include "dump_scheduler.h"
#include "exiftool_path.h"
#include "exiftool_session.h"
#include "folder_listing.h"
#include "platform.h"

#include <QIODevice>

namespace kestrova {
namespace {

constexpr char usage[] = "usage: kestrova-dump [-q] [-r] [--jobs N] [--help] [--version] [--] FILE...\n";
constexpr char help[] = "Prints the metadata of image and video files as ExifTool reads it, grouped by\n"
                        "namespace, in the text that Kestrova's \"Copy Output to Clipboard\" gives. A FILE\n"
                        "that is a folder stands for the files ExifTool reads in it. With more than one\n"
                        "FILE, or a folder, each file's text follows a line \"==> FILE <==\".\n"
                        "\n"
                        "  -q, --quiet      leave out the \"==> FILE <==\" lines\n"
                        "  -r, --recursive  read the files in the subfolders of a folder too\n"
                        "  --jobs N         run N ExifTools side by side (1 to 64, default 1); the output\n"
                        "                   keeps the order of the files\n"
                        "  -h, --help       show this help and exit\n"
                        "  --version        show the version and exit\n"
                        "  --               take every later argument as a file, even one starting with '-'\n"
                        "\n"
                        "On a terminal, control characters in the output are shown as '?'.\n"
                        "\n"
                        "Exit status: 0 when every file gave its metadata (or had none), 1 when any file\n"
                        "could not be read in full or at all, 2 for a usage error, 3 when the output could\n"
                        "not be written.\n";

int write_failed(QIODevice &err, const DumpOutput &output)
{
    if (!output.reader_gone())
        err.write(write_error_line(output.write_error()));
    return dump_write_failed;
}

// The files to print, the files of each folder in ExifTool's order in its place. Lists the
// folders through the first of `sessions`, which it adds when needed.
std::vector<DumpItem> files_to_print(const CommandLine &line, ExifToolSessions &sessions, bool &any_folder)
{
    std::vector<DumpItem> items;
    for (const QByteArray &file : line.files) {
        if (!is_directory(file)) {
            items.push_back({ file, {} });
            continue;
        }
        any_folder = true;
        if (sessions.empty())
            sessions.push_back(std::make_unique<ExifToolSession>(EXIFTOOL_PATH));
        const FolderListing listing = list_folder(*sessions.front(), file, line.recursive);
        if (!listing.problem.isEmpty())
            items.push_back({ file, listing.problem });
        for (const QByteArray &path : listing.paths)
            items.push_back({ path, {} });
    }
    return items;
}

} // namespace

int run_dump(const QByteArrayList &arguments, QIODevice &out, QIODevice &err, DumpOutput::Terminals terminals)
{
    DumpOutput output(out, err, terminals);
    const CommandLine line = parse_command_line(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        return output.write(QString::fromLatin1(usage) + u'\n' + QString::fromLatin1(help)) ? dump_succeeded
                                                                                            : write_failed(err, output);
    case CommandLine::Action::Version:
        return output.write(QStringLiteral("kestrova-dump " KESTROVA_VERSION "\n")) ? dump_succeeded
                                                                                    : write_failed(err, output);
    case CommandLine::Action::UsageError:
        if (!line.problem.isEmpty())
            output.message(line.problem);
        err.write(usage);
        return dump_usage_error;
    case CommandLine::Action::Dump:
        break;
    }

    ExifToolSessions sessions;
    bool any_folder = false;
    const std::vector<DumpItem> items = files_to_print(line, sessions, any_folder);
    output.set_headers(!line.quiet && (line.files.size() > 1 || any_folder));
    int status = dump_succeeded;
    const bool written
        = extract_in_order(items, sessions, line.jobs, [&](const DumpItem &item, const ExtractionOutcome &outcome) {
              if (outcome.kind == ExtractionOutcome::Kind::Failed || !outcome.exiftool_error.isEmpty())
                  status = dump_file_failed;
              // The path as it came, shown as UTF-8 (bytes that are not become U+FFFD).
              const QString shown = QString::fromUtf8(item.path);
              const bool ok = output.write_file(shown, clipboard_text(outcome.rows));
              if (!outcome.exiftool_error.isEmpty())
                  output.message(shown + QStringLiteral(": ") + outcome.exiftool_error);
              return ok;
          });
    return written ? status : write_failed(err, output);
}

QByteArray write_error_line(const QString &reason) { return "kestrova-dump: write error: " + reason.toUtf8() + "\n"; }

} // namespace kestrova
