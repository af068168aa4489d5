#include "exiftool/command_stream.h"

#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrova {

CommandStream::CommandStream() = default;

CommandStream::~CommandStream()
{
    writable_.reset();
    for (const int fd : { own_end_, exiftools_end_ })
        if (fd >= 0)
            ::close(fd);
}

std::optional<QString> CommandStream::attach(QProcess &process)
{
    // Both ends close on exec, so that no other program this one starts holds them: ExifTool
    // gets its end as standard input, which dup2 leaves open.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return QString::fromUtf8(std::strerror(errno));
    own_end_ = ends[0];
    exiftools_end_ = ends[1];
    // Above the standard streams, which QProcess sets in the child before this end is made
    // standard input there.
    if (exiftools_end_ <= STDERR_FILENO) {
        exiftools_end_ = ::fcntl(ends[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        ::close(ends[1]);
        if (exiftools_end_ < 0)
            return QString::fromUtf8(std::strerror(error));
    }
    // Only this end: ExifTool reads its own blocking.
    ::fcntl(own_end_, F_SETFL, ::fcntl(own_end_, F_GETFL) | O_NONBLOCK);
    writable_ = std::make_unique<QSocketNotifier>(own_end_, QSocketNotifier::Write);
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, [this] {
        send_pending();
        close_if_done();
    });
    // QProcess then makes no pipe of its own for it.
    process.setStandardInputFile(QProcess::nullDevice());
    // Runs in the child between fork and exec (async-signal-safe calls only), after what is
    // already asked for there.
    process.setChildProcessModifier([before = process.childProcessModifier(), fd = exiftools_end_] {
        if (before)
            before();
        ::dup2(fd, STDIN_FILENO);
    });
    return std::nullopt;
}

void CommandStream::started()
{
    // ExifTool holds its end now: an end of ExifTool is then an end of the stream.
    if (exiftools_end_ >= 0)
        ::close(exiftools_end_);
    exiftools_end_ = -1;
}

void CommandStream::write(const QByteArray &bytes)
{
    if (own_end_ < 0 || closing_)
        return;
    pending_ += bytes;
    send_pending();
}

void CommandStream::send_pending()
{
    while (!pending_.isEmpty()) {
        // MSG_NOSIGNAL: an ExifTool that has ended is no SIGPIPE to this program.
        const ssize_t sent = ::send(own_end_, pending_.constData(), static_cast<size_t>(pending_.size()), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (sent < 0) {
            pending_.clear(); // no reader any more: its end is seen by its process
            break;
        }
        pending_.remove(0, sent);
    }
    writable_->setEnabled(!pending_.isEmpty());
}

bool CommandStream::wait_for_written(QDeadlineTimer deadline)
{
    while (!pending_.isEmpty()) {
        pollfd writable { own_end_, POLLOUT, 0 };
        const int ready = ::poll(&writable, 1, static_cast<int>(deadline.remainingTime()));
        if (ready == 0)
            return false;
        if (ready < 0 && errno != EINTR)
            pending_.clear();
        send_pending();
    }
    return true;
}

void CommandStream::close()
{
    closing_ = true;
    close_if_done();
}

void CommandStream::close_if_done()
{
    if (!closing_ || !pending_.isEmpty() || own_end_ < 0)
        return;
    // Perhaps from the notifier's own signal, so it stays, off, until the stream goes.
    writable_->setEnabled(false);
    ::close(own_end_);
    own_end_ = -1;
}

} // namespace kestrova
