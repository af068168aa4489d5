#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in `exiftool`: a small shell script, first on PATH while this object lives, that
// records the arguments and standard input it was given and then runs `body`. The default
// body prints the file `reply` of its directory.
class StandInExifTool {
public:
    explicit StandInExifTool(const QByteArray &body = R"(cat "$here/reply")", bool alone_on_path = false);
    ~StandInExifTool();
    StandInExifTool(const StandInExifTool &) = delete;
    StandInExifTool &operator=(const StandInExifTool &) = delete;

    void set_reply(const QByteArray &reply) const;
    [[nodiscard]] QString dir() const { return dir_.path(); }
    [[nodiscard]] QStringList received_arguments() const;
    [[nodiscard]] QByteArray received_input() const;
    [[nodiscard]] QByteArray file(const QString &name) const;

private:
    QTemporaryDir dir_;
    QByteArray old_path_;
};
