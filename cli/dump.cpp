#include "cli/dump.h"

#include "cli/command_line.h"
#include "cli/dump_scheduler.h"
#include "cli/file_source.h"
#include "cli/platform.h"
#include "exiftool/extraction.h"
#include "exiftool/file_path.h"
#include "metadata/clipboard_text.h"
#include "metadata/tag_filter.h"
#include "version.h"

#include <QIODevice>

#include <algorithm>

namespace kestrova {
namespace {

constexpr char usage[] = "usage: kestrova-dump [-q] [-r] [--jobs N] [--find TEXT] [--help] [--version] [--] FILE...\n";
constexpr char help[] = "Prints the metadata of image and video files as ExifTool reads it, grouped by\n"
                        "namespace, in the text that Kestrova's \"Copy Output to Clipboard\" gives. A FILE\n"
                        "that is a folder stands for the files ExifTool reads in it. With more than one\n"
                        "FILE, or a folder, each file's text follows a line \"==> FILE <==\". On Windows,\n"
                        "where the shell leaves them, '*' and '?' in a FILE's last part stand for the\n"
                        "files they match, each with its line; a pattern that matches none fails.\n"
                        "\n"
                        "  -q, --quiet      leave out the \"==> FILE <==\" lines\n"
                        "  -r, --recursive  read the files in the subfolders of a folder too\n"
                        "  --jobs N         run N ExifTools side by side (1 to 64; by default one per\n"
                        "                   processor); the output keeps the order of the files\n"
                        "  --find TEXT      print only the tags whose key or value holds every word of\n"
                        "                   TEXT, ignoring letter case, as \"Copy Shown Rows\" gives them\n"
                        "                   with TEXT in the viewer's find bar (a file's failure text and\n"
                        "                   \"No metadata found.\" always); the exit status stays the same\n"
                        "  -h, --help       show this help and exit\n"
                        "  --version        show the version and exit\n"
                        "  --               take every later argument as a file, even one starting with '-'\n"
                        "\n"
                        "On a terminal, control characters in the output are shown as '?'.\n"
                        "\n"
                        "A file may take ExifTool 30 seconds and a reply of 256 MB; beyond either it gets\n"
                        "the failure text. Names reach ExifTool byte for byte and only ever as file\n"
                        "names; one that holds both a line break and '$' or '@' cannot be handed over.\n"
                        "Ctrl-C, TERM and HUP stop every ExifTool first; a signal ignored at the start\n"
                        "(as by nohup) stays ignored.\n"
                        "\n"
                        "Exit status: 0 when every file gave its metadata (or had none), 1 when any file\n"
                        "could not be read in full or at all, 2 for a usage error, 3 when the output could\n"
                        "not be written.\n";

// Why a file failed, for standard error: ExifTool's own error, or the error row's reason; empty
// when it did not fail.
QString failure_reason(const ExtractionOutcome &outcome)
{
    if (!outcome.exiftool_error.isEmpty())
        return outcome.exiftool_error;
    if (outcome.kind != ExtractionOutcome::Kind::Failed || outcome.rows.empty())
        return {};
    const QString &row = outcome.rows.front().text;
    return row.startsWith(failure_prefix) ? row.mid(failure_prefix.size()) : row;
}

int write_failed(QIODevice &err, const DumpOutput &output)
{
    if (!output.reader_gone())
        err.write(write_error_line(output.write_error()));
    return dump_write_failed;
}

// The outcomes of the files of `line`, each handed to `deliver` in turn.
bool extract(const CommandLine &line, bool any_folder, const DumpSetting &setting, const DeliverOutcome &deliver)
{
    // File names are bytes, which need not be UTF-8: they go as they are in an argument file.
    ExifToolOptions options = setting.options;
    options.arguments_through_stdin = true;
    // One file alone takes the viewer's road: one ExifTool run, the quickest for one file.
    if (line.files.size() == 1 && !any_folder) {
        const DumpItem item { line.files.front(), {} };
        return deliver(item, run_extraction(setting.exiftool, item.path, options, FurtherObjects::Refused));
    }
    ExifToolSessions sessions(setting.exiftool, options);
    const auto jobs = static_cast<std::size_t>(line.jobs > 0 ? line.jobs : automatic_jobs(setting.processors));
    FileTypes types;
    QString types_problem;
    if (any_folder) {
        try {
            types = ask_file_types(sessions, jobs);
        } catch (const ExifToolError &error) {
            types_problem = QString::fromUtf8(error.what());
        }
    }
    FileSource source(line.files, line.recursive, std::move(types), types_problem);
    return extract_in_order(source, sessions, jobs, deliver);
}

} // namespace

int run_dump(const QByteArrayList &arguments, QIODevice &out, QIODevice &err, const DumpSetting &setting)
{
    DumpOutput output(out, err, setting.terminals);
    const CommandLine line = parse_command_line(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        return output.write(QString::fromLatin1(usage) + u'\n' + QString::fromLatin1(help)) ? dump_succeeded
                                                                                            : write_failed(err, output);
    case CommandLine::Action::Version:
        return output.write(QStringLiteral("kestrova-dump %1\n").arg(QLatin1StringView(version)))
            ? dump_succeeded
            : write_failed(err, output);
    case CommandLine::Action::UsageError:
        if (!line.problem.isEmpty())
            output.message(line.problem);
        err.write(usage);
        return dump_usage_error;
    case CommandLine::Action::Dump:
        break;
    }

    // A pattern, like a folder, stands for the files it finds, folders among them, each with its
    // header.
    const bool any_folder = std::any_of(line.files.begin(), line.files.end(), [](const QByteArray &file) {
        return examine_path(file).folder().has_value() || wildcard_matches(file).has_value();
    });
    output.set_headers(!line.quiet && (line.files.size() > 1 || any_folder));
    const TagFilter filter(line.find);
    int status = dump_succeeded;
    const bool written
        = extract(line, any_folder, setting, [&](const DumpItem &item, const ExtractionOutcome &outcome) {
              if (outcome.kind == ExtractionOutcome::Kind::Failed || !outcome.exiftool_error.isEmpty())
                  status = dump_file_failed;
              // The path as it came, shown as UTF-8 (bytes that are not become U+FFFD).
              const QString shown = QString::fromUtf8(item.path);
              const bool ok = output.write_file(shown, clipboard_text(shown_part(outcome.rows, filter)));
              if (const QString reason = failure_reason(outcome); !reason.isEmpty())
                  output.message(shown + QStringLiteral(": ") + reason);
              return ok;
          });
    return written ? status : write_failed(err, output);
}

int automatic_jobs(int processors) { return std::clamp(processors, 1, max_jobs); }

QByteArray write_error_line(const QString &reason) { return "kestrova-dump: write error: " + reason.toUtf8() + "\n"; }

} // namespace kestrova
