/*
 * Runs the command line tool from parsed arguments to exit status. Outcomes flow from extract,
 * which picks between one ExifTool run and a set of kept sessions, into a callback that writes the
 * file's text to the output and its failure reason to standard error. The callbacks of the plain
 * dump and of --compare differ, and each gathers the exit status in a local variable it captures
 * by reference. A failed write overrides that status at the end. Headers and the filter are
 * settled before anything is extracted.
 */
#include "cli/dump.h"

#include "cli/command_line.h"
#include "cli/dump_scheduler.h"
#include "cli/exiftool_pool.h"
#include "cli/file_source.h"
#include "cli/platform.h"
#include "cli/progress_line.h"
#include "exiftool/extraction.h"
#include "exiftool/file_path.h"
#include "metadata/clipboard_text.h"
#include "metadata/file_comparison.h"
#include "metadata/tag_filter.h"
#include "version.h"

#include <QIODevice>

#include <algorithm>

namespace kestrova {
namespace {

// Goes out in two ways: help converts it with fromLatin1, while a usage error writes its bytes as
// they are. Plain ASCII reads the same in both.
constexpr char usage[] = "usage: kestrova-dump [-q] [-r] [--jobs N] [--find TEXT] [--whole] [--ids] [--raw]\n"
                         "                     [--no-progress] [--help] [--version] [--] FILE...\n"
                         "       kestrova-dump --compare OTHER [--all] [OPTION...] [--] FILE...\n";
// The limits here are written out by hand: the "1 to 64" of --jobs has to follow max_jobs when
// that changes.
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
                        "  --find TEXT      print only the tags whose key or whole value holds every\n"
                        "                   word of TEXT, ignoring letter case, as \"Copy Shown Rows\"\n"
                        "                   gives them with TEXT in the viewer's find bar (a file's\n"
                        "                   failure text and \"No metadata found.\" always); with --ids\n"
                        "                   a word may be in the tag's ID too, with --raw in its raw\n"
                        "                   value; the exit status stays the same\n"
                        "  --whole          print every value whole, and every raw value, where the\n"
                        "                   viewer cuts one of over 200 characters (\" ... [truncated]\")\n"
                        "  --ids            print each tag's ID after its name, \"Tag [0x0112]: value\",\n"
                        "                   as the viewer copies with \"Show Tag IDs\" on\n"
                        "  --raw            print each raw value that ExifTool gives beside the value\n"
                        "                   on a line of its own after its tag's, \"Tag#: 1\", as the\n"
                        "                   viewer copies with \"Show Raw Values\" on; with --ids or\n"
                        "                   --raw ExifTool is asked with -l -H\n"
                        "  --compare OTHER  print how each FILE's tags differ from OTHER's: a line\n"
                        "                   \"Compared with OTHER: 24 different, 3 only in this file, 5\n"
                        "                   only in the other file\", then per group \"< Tag: value\" for\n"
                        "                   FILE's, \"> Tag: value\" for OTHER's; a tag of one file alone\n"
                        "                   differs too. SourceFile and six System: tags (FileName,\n"
                        "                   Directory, FilePermissions, three dates) are never counted\n"
                        "                   and shown only with --all. Values are compared whole (with\n"
                        "                   --ids and --raw, IDs and raw values too). OTHER is read once\n"
                        "  --all            with --compare, also the tags that are the same, as\n"
                        "                   \"  Tag: value\", and those seven as any other\n"
                        "  --no-progress    leave out the progress line: while many files are read with\n"
                        "                   standard error on a terminal and the output elsewhere, one\n"
                        "                   line there says \"2,310 of 10,000 files, 3 failed\" (done, of\n"
                        "                   those found so far), in place, and goes at the end\n"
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
                        "not be written. With --compare, as diff(1) gives it: 0 when no FILE differs from\n"
                        "OTHER, 1 when one does, 2 when OTHER or a FILE could not be read in full or at\n"
                        "all, or for a usage error, 3 when the output could not be written.\n";

// Why a file failed, for standard error: ExifTool's own error, or the error row's reason; empty
// when it did not fail.
QString failure_reason(const ExtractionOutcome &outcome)
{
    // ExifTool's own error comes first whatever the kind, so an outcome that is not Failed can
    // still have a reason. The reverse holds too: a Failed outcome without rows gives an empty
    // one, which is why the callers that set an exit status look at `kind` as well.
    if (!outcome.exiftool_error.isEmpty())
        return outcome.exiftool_error;
    if (outcome.kind != ExtractionOutcome::Kind::Failed || outcome.rows.empty())
        return {};
    // The first row carries the failure text. Its prefix is cut off for standard error; a row
    // without the prefix is given whole.
    const QString &row = outcome.rows.front().text;
    return row.startsWith(failure_prefix) ? row.mid(failure_prefix.size()) : row;
}

// Ends a run whose output could not be written. When the reader has gone there is no message, but
// the status is still 3.
int write_failed(QIODevice &err, const DumpOutput &output)
{
    if (!output.reader_gone())
        err.write(write_error_line(output.write_error()));
    return dump_write_failed;
}

ExifToolOptions dump_options(const DumpSetting &setting)
{
    // File names are bytes, which need not be UTF-8: they go as they are in an argument file.
    ExifToolOptions options = setting.options;
    // Set on a copy, so the caller's setting stays as it was. Both the single run and the sessions
    // get their options from here.
    options.arguments_through_stdin = true;
    return options;
}

// Whether the progress line goes to standard error: only to a terminal, and only when the
// output goes elsewhere, where it would be mixed into the text.
bool shows_progress(const CommandLine &line, const DumpSetting &setting)
{
    return line.progress && setting.terminals.err && !setting.terminals.out;
}

// The outcomes of the files of `line`, each handed to `deliver` in turn, with the progress line
// on `output` as shows_progress says.
bool extract(const CommandLine &line, bool any_folder, const DumpSetting &setting, DumpOutput &output,
    const DeliverOutcome &deliver)
{
    const ExifToolOptions options = dump_options(setting);
    const ReplyForm form = reply_form_for(line.view);
    // One file alone takes the viewer's road: one ExifTool run, the quickest for one file.
    if (line.files.size() == 1 && !any_folder) {
        // `deliver` is called exactly once here, and its answer stands for the whole extraction. A
        // single folder or pattern does not come this way, as it may stand for many files.
        const DumpItem item { line.files.front(), {} };
        return deliver(item, run_extraction(setting.exiftool, item.path, options, form));
    }
    // The same sessions first answer the question about file types and then read the files.
    ExifToolSessions sessions(setting.exiftool, options);
    // 0 means --jobs was not given. With --jobs 4 this is 4 on any machine; without it, 16
    // processors give 16 and 128 give 64.
    const auto jobs = static_cast<std::size_t>(line.jobs > 0 ? line.jobs : automatic_jobs(setting.processors));
    FileTypes types;
    QString types_problem;
    if (any_folder) {
        // Asked only when a folder or pattern was named. An ExifToolError does not end the run:
        // the source gets empty types together with the error's text, and the extraction goes
        // ahead. Other exceptions pass through.
        try {
            types = ask_file_types(sessions, jobs);
        } catch (const ExifToolError &error) {
            types_problem = QString::fromUtf8(error.what());
        }
    }
    FileSource source(line.files, line.recursive, std::move(types), types_problem);
    if (!shows_progress(line, setting))
        return extract_in_order(source, sessions, jobs, deliver, form);
    // The callback reads the count of files found so far from `source`, by reference. `progress`
    // is declared after `source` and so is destroyed before it; keep that order.
    ProgressLine progress(output, [&source] { return source.found(); });
    return extract_in_order(
        source, sessions, jobs,
        [&](const DumpItem &item, const ExtractionOutcome &outcome) {
            // Counts as failed any outcome with a reason, so a file that gave rows along with an
            // ExifTool error is among them. The count comes before the text is delivered, and the
            // answer of `deliver` is passed on unchanged.
            progress.count(!failure_reason(outcome).isEmpty());
            return deliver(item, outcome);
        },
        form);
}

// --compare: the other file read once, as one file alone is, and each file's comparison with it.
// A file that cannot be compared prints its failure text, as without --compare; when the other
// cannot, nothing else is read.
int compare_with_other(const CommandLine &line, bool any_folder, const TagFilter &filter, DumpOutput &output,
    QIODevice &err, const DumpSetting &setting)
{
    // Called only when --compare was given; without it this dereference would be undefined.
    const QByteArray &other_path = *line.compare;
    const QString other_name = QString::fromUtf8(other_path);
    // A folder is refused without running ExifTool. It becomes an ordinary failed outcome, so the
    // code below needs no case of its own for it. The view decides the reply form just as it does
    // for the files in extract, so both sides are asked for in the same form.
    const ExtractionOutcome other = examine_path(other_path).folder()
        ? failed_outcome(u"it is a folder, and --compare takes one file")
        : run_extraction(setting.exiftool, other_path, dump_options(setting), reply_form_for(line.view));
    if (!can_compare(other)) {
        // The failure text goes to the output and the reason to standard error. The status is 2,
        // or 3 if the text could not be written.
        const bool written = output.write_file(other_name, clipboard_text(other.rows, line.view));
        output.message(other_name + QStringLiteral(": ") + failure_reason(other));
        return written ? compare_failed : write_failed(err, output);
    }
    // Read in part: its error heads every comparison, and none is whole.
    int status = other.kind == ExtractionOutcome::Kind::Failed ? compare_failed : compare_same;
    if (const QString reason = failure_reason(other); !reason.isEmpty())
        output.message(other_name + QStringLiteral(": ") + reason);
    output.set_texts_end_in_empty_line(true);
    const bool written
        = extract(line, any_folder, setting, output, [&](const DumpItem &item, const ExtractionOutcome &outcome) {
              const QString shown = QString::fromUtf8(item.path);
              // The order of the arguments matters: the file at hand comes first and the other
              // second, which settles whose tags are marked "<" and whose ">". No value means the
              // two cannot be compared, and the file's own text is printed instead.
              const std::optional<FileComparison> comparison = compare_files(outcome, other, line.view);
              const bool ok = output.write_file(shown,
                  comparison ? comparison_text(shown_comparison(*comparison, line.all, filter), other_name)
                             : clipboard_text(outcome.rows, line.view));
              // Failure is tested before the counts, so a file read in part gives 2 even when
              // differences were found. The counts are those of the full comparison and not of the
              // part shown: a --find that hides every difference still ends in 1.
              if (!comparison || outcome.kind == ExtractionOutcome::Kind::Failed)
                  status = compare_failed;
              else if (comparison->counts.any())
                  status = std::max<int>(status, compare_differs);
              // The reason is reported even when the write just failed; `ok` keeps the result of
              // the write until then.
              if (const QString reason = failure_reason(outcome); !reason.isEmpty())
                  output.message(shown + QStringLiteral(": ") + reason);
              return ok;
          });
    return written ? status : write_failed(err, output);
}

} // namespace

int run_dump(const QByteArrayList &arguments, QIODevice &out, QIODevice &err, const DumpSetting &setting)
{
    // Made before the arguments are parsed, because help, the version and a usage error's message
    // go through it too.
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
        // The problem is empty when no file was named; then the usage text alone is printed.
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
    // Has to come before the first write_file, including the one for an unreadable --compare file.
    // One plain file gets no header, a folder holding a single file does, and -q turns them all
    // off.
    output.set_headers(!line.quiet && (line.files.size() > 1 || any_folder));
    const TagFilter filter(line.find, line.view);
    if (line.compare)
        return compare_with_other(line, any_folder, filter, output, err, setting);
    int status = dump_succeeded;
    const bool written
        = extract(line, any_folder, setting, output, [&](const DumpItem &item, const ExtractionOutcome &outcome) {
              // Once set, the status stays 1 whatever the later files give. An ExifTool error
              // counts even when the file also gave rows.
              if (outcome.kind == ExtractionOutcome::Kind::Failed || !outcome.exiftool_error.isEmpty())
                  status = dump_file_failed;
              // The path as it came, shown as UTF-8 (bytes that are not become U+FFFD).
              const QString shown = QString::fromUtf8(item.path);
              // The filter narrows only the printed text. The status and the failure reason come
              // from the unfiltered outcome, so --find changes neither.
              const bool ok = output.write_file(shown, clipboard_text(shown_part(outcome.rows, filter), line.view));
              if (const QString reason = failure_reason(outcome); !reason.isEmpty())
                  output.message(shown + QStringLiteral(": ") + reason);
              return ok;
          });
    return written ? status : write_failed(err, output);
}

// The lower bound gives one job even when the processor count is 0 or negative: 0 gives 1, 8 gives
// 8 and 200 gives 64.
int automatic_jobs(int processors) { return std::clamp(processors, 1, max_jobs); }

// Includes the program's name and the line break, since write_failed hands the bytes straight to
// standard error.
QByteArray write_error_line(const QString &reason) { return "kestrova-dump: write error: " + reason.toUtf8() + "\n"; }

} // namespace kestrova
