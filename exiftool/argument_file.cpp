/*
 * Turns a list of arguments into the bytes of an argument file, testing each one on its own and
 * writing it either as it stands or, when a plain line would change it, in the escaped form.
 */
#include "exiftool/argument_file.h"

#include "exiftool/exiftool_error.h"

namespace kestrova {
namespace {

// Perl's \s, which ExifTool strips from the start of a plain line; 0x85 and 0xA0 count in some
// of its string modes.
bool is_stripped_blank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r' || byte == '\x85'
        || byte == '\xA0';
}

// The emptiness test must come first, since front() needs a byte to look at; an empty argument
// takes the escaped form.
bool fits_plain_line(const QByteArray &argument)
{
    return !argument.isEmpty() && !argument.contains('\n') && !argument.contains('\r')
        && !is_stripped_blank(argument.front()) && argument.front() != '#';
}

QByteArray c_string_line(const QByteArray &argument)
{
    if (argument.contains('$') || argument.contains('@'))
        throw ExifToolError(QStringLiteral("cannot hand the argument '%1' to ExifTool in an argument file")
                                .arg(QString::fromUtf8(argument).replace(u'\n', u' ').replace(u'\r', u' '))
                                .toStdString());
    // Backslashes are doubled because the escapes use them: ` a\b`, here for its leading blank,
    // becomes `#[CSTR] a\\b`.
    QByteArray line = "#[CSTR]";
    for (const char byte : argument) {
        if (byte == '\\')
            line += "\\\\";
        else if (byte == '\n')
            line += "\\n";
        else if (byte == '\r')
            line += "\\r";
        else
            line += byte;
    }
    return line;
}

} // namespace

QByteArray argument_file(const QByteArrayList &arguments)
{
    QByteArray file;
    for (const QByteArray &argument : arguments) {
        file += fits_plain_line(argument) ? argument : c_string_line(argument);
        file += '\n';
    }
    return file;
}

} // namespace kestrova
