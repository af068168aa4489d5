#include "metadata/utf8_text.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace kestrova {
namespace {

// Unicode's Cased property: the three case categories, and the Other_Lowercase and
// Other_Uppercase characters outside them that are not case-ignorable (PropList.txt), which
// Qt's tables do not tell apart.
bool is_cased(char32_t c)
{
    if (QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c))
        return true;
    static constexpr std::pair<char32_t, char32_t> other_cased[] = {
        { 0x00AA, 0x00AA },
        { 0x00BA, 0x00BA },
        { 0x2160, 0x217F },
        { 0x24B6, 0x24E9 },
        { 0x1F130, 0x1F149 },
        { 0x1F150, 0x1F169 },
        { 0x1F170, 0x1F189 },
    };
    return std::any_of(std::begin(other_cased), std::end(other_cased),
        [c](const auto &range) { return c >= range.first && c <= range.second; });
}

bool is_case_ignorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    // The word-inner punctuation that Unicode also counts as case-ignorable.
    static constexpr char32_t inner[] = { 0x0027, 0x002E, 0x003A, 0x00B7, 0x0387, 0x055F, 0x05F4, 0x2018, 0x2019,
        0x2024, 0x2027, 0xFE13, 0xFE52, 0xFE55, 0xFF07, 0xFF0E, 0xFF1A };
    return std::find(std::begin(inner), std::end(inner), c) != std::end(inner);
}

// Whether the capital sigma at `at` ends a word: a cased letter before it and none after it,
// with case-ignorable characters skipped on either side.
bool is_final_sigma(const std::u32string &text, std::size_t at)
{
    std::size_t before = at;
    while (before > 0 && is_case_ignorable(text[before - 1]))
        --before;
    if (before == 0 || !is_cased(text[before - 1]))
        return false;
    std::size_t after = at + 1;
    while (after < text.size() && is_case_ignorable(text[after]))
        ++after;
    return after == text.size() || !is_cased(text[after]);
}

} // namespace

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

std::string full_lower_case(std::string_view text)
{
    const QString source = text_from_utf8(text);
    if (!source.contains(QChar(0x03A3)))
        return source.toLower().toStdString();
    const std::u32string code_points = source.toStdU32String();
    QString lower;
    for (std::size_t i = 0; i < code_points.size(); ++i) {
        if (code_points[i] == 0x03A3 && is_final_sigma(code_points, i))
            lower += QChar(0x03C2);
        else
            lower += QStringView(QChar::fromUcs4(code_points[i])).toString().toLower();
    }
    return lower.toStdString();
}

} // namespace kestrova
