/*
 * Decides which files may go together in one ExifTool command, how many, and with which arguments;
 * shared_extraction_arguments does not check its paths, so may_share_a_command has to be asked
 * first.
 */
#include "cli/shared_commands.h"

#include "exiftool/extraction.h"

#include <QByteArrayView>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace kestrova {

bool may_share_a_command(const QByteArray &path)
{
    if (path.isEmpty() || !QByteArrayView(path).isValidUtf8() || std::any_of(path.begin(), path.end(), [](char byte) {
            return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f';
        }))
        return false;
    std::error_code error;
    const std::u8string name(
        reinterpret_cast<const char8_t *>(path.constData()), static_cast<std::size_t>(path.size()));
    // With the error_code, a missing or unreadable path gives false instead of an exception.
    return std::filesystem::is_regular_file(std::filesystem::path(name), error);
}

QByteArrayList shared_extraction_arguments(const QByteArrayList &paths, ReplyForm form)
{
    QByteArrayList arguments = reply_form_arguments(form) + QByteArrayList { "-q", "-j" };
    for (const QByteArray &path : paths)
        arguments << path_argument(path);
    return arguments;
}

std::size_t files_per_command(std::size_t unsent, std::size_t jobs, std::size_t depth)
{
    // With 4 jobs of depth 2, 100 unsent files give 12, cut to 8; 30 give 3; 5 give 0, raised to
    // 1.
    return std::clamp<std::size_t>(unsent / std::max<std::size_t>(jobs * depth, 1), 1, max_files_per_command);
}

} // namespace kestrova
