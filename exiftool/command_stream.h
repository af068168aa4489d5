#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <memory>
#include <optional>

class QProcess;
class QSocketNotifier;

namespace kestrova {

// The stream that carries ExifTool's argument file ("-@ -"): its standard input, which this
// program writes. No file name may lead ExifTool to it, or ExifTool would read its own
// commands as a file (/dev/stdin, /dev/fd/0, /proc/self/fd/0 or a link to one). On POSIX it
// is therefore a socket, which no name opens (the system refuses with ENXIO, root too); on
// Windows it is QProcess's own pipe, a named pipe of one instance, which a second open cannot
// reach while both ends are held.
class CommandStream {
public:
    CommandStream();
    ~CommandStream();
    CommandStream(const CommandStream &) = delete;
    CommandStream &operator=(const CommandStream &) = delete;

    // Makes the stream the standard input of `process`, before it starts; the system's reason
    // when there is no stream to give.
    [[nodiscard]] std::optional<QString> attach(QProcess &process);
    // Once `process` has started, or failed to.
    void started();

    // Sends `bytes` after those before them: at once as far as ExifTool takes them, the rest
    // from the event loop, or from wait_for_written. Bytes for an ExifTool that has ended are
    // dropped.
    void write(const QByteArray &bytes);
    // Waits, without an event loop, until every byte has gone; false when `deadline` came first.
    [[nodiscard]] bool wait_for_written(QDeadlineTimer deadline);
    // Ends the stream once every byte has gone: ExifTool then reads its end.
    void close();

private:
#if defined(Q_OS_WIN)
    QProcess *process_ = nullptr;
#else
    void send_pending();
    void close_if_done();

    int own_end_ = -1;
    int exiftools_end_ = -1;
    QByteArray pending_;
    bool closing_ = false;
    std::unique_ptr<QSocketNotifier> writable_;
#endif
};

} // namespace kestrova
