#include "metadata/utf8_text.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace kestrova {

QString text_from_utf8(std::string_view utf8)
{
    // Most metadata is ASCII, which Qt widens from Latin-1 several times faster than it decodes UTF-8.
    if (is_ascii(utf8))
        return QString::fromLatin1(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QByteArrayView bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Eight bytes at a time.
bool is_ascii(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

} // namespace kestrova
