#include "folder_listing.h"

#include "exiftool_session.h"
#include "extraction.h"

#include <QEventLoop>

namespace kestrova {

FolderListing list_folder(ExifToolSession &session, const QByteArray &path, bool recursive)
{
    // -q -q: only errors on standard error, none of its counts and warnings.
    QByteArrayList arguments { "-q", "-q", "-fast4", "-csv", "-SourceFile" };
    if (recursive)
        arguments.append("-r");
    arguments.append(path_argument(path));

    FolderListing listing;
    QEventLoop loop;
    const auto answered
        = QObject::connect(&session, &ExifToolSession::answered, &loop, [&](const ExifToolReply &reply) {
              listing.paths = csv_source_files(reply.output);
              listing.problem = reply.error_line;
              loop.quit();
          });
    const auto failed = QObject::connect(&session, &ExifToolSession::failed, &loop, [&](const QString &description) {
        listing.problem = description;
        loop.quit();
    });
    session.send(arguments);
    loop.exec();
    QObject::disconnect(answered);
    QObject::disconnect(failed);
    return listing;
}

QByteArrayList csv_source_files(const QByteArray &csv)
{
    QByteArrayList values;
    qsizetype i = 0;
    while (i < csv.size()) {
        QByteArray value;
        if (csv.at(i) == '"') {
            // Quoted: a doubled quote stands for one; line breaks are part of the value.
            for (++i; i < csv.size(); ++i) {
                if (csv.at(i) != '"')
                    value += csv.at(i);
                else if (i + 1 < csv.size() && csv.at(i + 1) == '"')
                    value += csv.at(++i);
                else
                    break;
            }
        } else {
            const qsizetype end = csv.indexOf('\n', i);
            value = csv.mid(i, end < 0 ? -1 : end - i);
            if (value.endsWith('\r')) // CR LF; a name ending in CR would have been quoted
                value.chop(1);
        }
        const qsizetype line_end = csv.indexOf('\n', i);
        i = line_end < 0 ? csv.size() : line_end + 1;
        values.append(value);
    }
    if (!values.isEmpty())
        values.removeFirst(); // the heading, SourceFile
    return values;
}

} // namespace kestrova
