#include "exiftool/command_stream.h"

#include <QProcess>

namespace kestrova {

CommandStream::CommandStream() = default;

CommandStream::~CommandStream() = default;

std::optional<QString> CommandStream::attach(QProcess &process)
{
    process_ = &process;
    return std::nullopt;
}

void CommandStream::started() { }

void CommandStream::write(const QByteArray &bytes) { process_->write(bytes); }

// QProcess writes its pipe from its own waits, and closes it once all is written.
bool CommandStream::wait_for_written(QDeadlineTimer) { return true; }

void CommandStream::close() { process_->closeWriteChannel(); }

} // namespace kestrova
