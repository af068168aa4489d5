/*
 * Turns the argument bytes into a CommandLine in one pass from left to right, touching no file.
 * Each argument is tested as a file name first and then as an option, and an option that takes a
 * value may use up the argument after it. Help, version and the first error end the pass at once
 * with a fresh CommandLine; the checks that need the whole line wait until after the loop.
 */
#include "cli/command_line.h"

#include <algorithm>

namespace kestrova {
namespace {

// Starts from a fresh CommandLine, so options read earlier are dropped: after "-q --help" `quiet`
// is false.
CommandLine only(CommandLine::Action action, const QString &problem = {})
{
    CommandLine line;
    line.action = action;
    line.problem = problem;
    return line;
}

CommandLine usage_error(const QString &problem) { return only(CommandLine::Action::UsageError, problem); }

// The limit of three digits keeps toInt from overflowing, and the digit test refuses signs and
// blanks. "8" and "064" pass; "0", "65" and "+8" do not. On failure `jobs` keeps its value.
bool read_jobs(const QByteArray &text, int &jobs)
{
    const bool digits = !text.isEmpty() && text.size() <= 3
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || text.toInt() < 1 || text.toInt() > max_jobs)
        return false;
    jobs = text.toInt();
    return true;
}

// Short options alone or together: -q, -r, -qr.
bool are_short_flags(const QByteArray &argument)
{
    // The caller has already seen the leading '-'. One other letter fails the whole argument, so
    // "-qh" is an unknown option.
    return argument.size() >= 2 && argument[1] != '-'
        && std::all_of(argument.begin() + 1, argument.end(), [](char c) { return c == 'q' || c == 'r'; });
}

} // namespace

CommandLine parse_command_line(const QByteArrayList &arguments)
{
    CommandLine line;
    bool options_ended = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments[i];
        if (options_ended || argument == "-" || !argument.startsWith('-')) {
            line.files.append(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            return only(CommandLine::Action::Help);
        } else if (argument == "--version") {
            return only(CommandLine::Action::Version);
        } else if (argument == "--quiet") {
            line.quiet = true;
        } else if (argument == "--recursive") {
            line.recursive = true;
        } else if (argument == "--jobs" || argument.startsWith("--jobs=")) {
            const bool separate = argument == "--jobs";
            if (separate && i + 1 == arguments.size())
                return usage_error(QStringLiteral("option '--jobs' needs a number"));
            // 7 is the length of "--jobs=". A separate value is taken whatever it looks like, so
            // "--jobs -q" complains about '-q'.
            const QByteArray value = separate ? arguments[++i] : argument.mid(7);
            if (!read_jobs(value, line.jobs))
                return usage_error(QStringLiteral("--jobs takes a number from 1 to %1, not '%2'")
                                       .arg(max_jobs)
                                       .arg(QString::fromUtf8(value)));
        } else if (argument == "--find" || argument.startsWith("--find=")) {
            const bool separate = argument == "--find";
            if (separate && i + 1 == arguments.size())
                return usage_error(QStringLiteral("option '--find' needs a text"));
            line.find = QString::fromUtf8(separate ? arguments[++i] : argument.mid(7));
        } else if (argument == "--compare" || argument.startsWith("--compare=")) {
            const bool separate = argument == "--compare";
            // value() gives an empty array past the end, so a missing name and an empty one meet
            // the same check.
            const QByteArray other = separate ? arguments.value(++i) : argument.mid(10);
            if (other.isEmpty())
                return usage_error(QStringLiteral("option '--compare' needs a file"));
            line.compare = other;
        } else if (argument == "--all") {
            line.all = true;
        } else if (argument == "--no-progress") {
            line.progress = false;
        } else if (argument == "--whole") {
            line.view.whole_values = true;
        } else if (argument == "--ids") {
            line.view.ids = true;
        } else if (argument == "--raw") {
            line.view.raw_values = true;
        } else if (are_short_flags(argument)) {
            line.quiet = line.quiet || argument.contains('q');
            line.recursive = line.recursive || argument.contains('r');
        } else {
            return usage_error(QStringLiteral("unknown option '%1'").arg(QString::fromUtf8(argument)));
        }
    }
    // Checked only after the loop because "--all" may stand before "--compare".
    if (line.all && !line.compare)
        return usage_error(QStringLiteral("option '--all' goes with '--compare'"));
    if (line.files.isEmpty())
        return usage_error({});
    return line;
}

} // namespace kestrova
