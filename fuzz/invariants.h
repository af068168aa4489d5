// Checks shared by the fuzz targets: what any outcome of any reply must satisfy, and an
// independent model of the rows a decoded metadata object must give. A broken invariant
// prints what broke and aborts, which the fuzzer reports as a crash.
#pragma once

#include "metadata/clipboard_text.h"
#include "metadata/grouping.h"
#include "metadata/json_reader.h"
#include "metadata/outcome.h"
#include "metadata/utf8_text.h"
#include "metadata/value_text.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace kestrova::fuzz {

// The reply being checked, shown when an invariant breaks.
inline std::string_view current_reply;

[[noreturn]] inline void broken(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    constexpr std::size_t shown = 4000;
    std::fprintf(stderr, "reply (%zu bytes%s):\n%.*s\n", current_reply.size(),
        current_reply.size() > shown ? ", start" : "", static_cast<int>(std::min(current_reply.size(), shown)),
        current_reply.data());
    std::fflush(stderr);
    std::abort();
}

inline void require(bool condition, const char *what, const QString &detail = {})
{
    if (!condition)
        broken(what, detail);
}

inline std::string utf8(const QString &text) { return text.toStdString(); }
// UTF-8 to QString keeping everything, a leading U+FEFF too (QString::fromUtf8 drops that one).
inline QString qstring(std::string_view text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

// Valid UTF-16 (no lone surrogates) that survives a round trip through UTF-8 unchanged.
inline void check_text(const QString &text, const char *what)
{
    require(text.isValidUtf16(), what, text);
    require(qstring(text.toStdString()) == text, what, text);
}

// Full lower-casing by ICU, a source apart from the engine's (which builds on Qt's case tables),
// final sigma included. A text with characters newer than Qt's Unicode tables is left to the
// engine, whose Unicode version is its own choice.
inline std::string model_lower(std::string_view text)
{
    const QString source = qstring(text);
    const QList<uint> code_points = source.toUcs4();
    if (std::any_of(code_points.begin(), code_points.end(), [](uint cp) {
            return QChar::category(cp) == QChar::Other_NotAssigned
                && u_charType(static_cast<UChar32>(cp)) != U_UNASSIGNED;
        }))
        return full_lower_case(text);
    std::u16string lower(static_cast<std::size_t>(source.size()) * 3, u'\0'); // no code point lower-cases to more
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()),
        reinterpret_cast<const char16_t *>(source.utf16()), static_cast<int32_t>(source.size()), "", &status);
    require(U_SUCCESS(status), "ICU lower-cases the text", source);
    return QStringView(lower.data(), length).toString().toStdString();
}

inline std::size_t code_points(const QString &text) { return static_cast<std::size_t>(text.toUcs4().size()); }

// The clipboard text rebuilt line by line from the rows: per top-level row its heading line,
// its children's tag lines and an empty line, joined by line feeds.
inline void check_clipboard(const TreeRows &rows)
{
    QStringList lines;
    for (const TopLevelRow &row : rows) {
        lines << heading_line(row.text);
        require(heading_line(row.text) == QStringLiteral("--- ") + row.text + QStringLiteral(" ---"),
            "heading line form", row.text);
        for (const TagRow &child : row.children) {
            lines << tag_lines(child);
            require(tag_lines(child) == child.tag + QStringLiteral(": ") + child.value, "tag line form", child.tag);
        }
        lines << QString();
    }
    const QString expected = lines.join(u'\n');
    const QString actual = clipboard_text(rows);
    require(actual == expected, "clipboard text equals the joined lines", actual.left(400));
    check_text(actual, "clipboard text is valid text");
}

// A status outcome's first row: its text, no children. It has no other rows but after
// ExifTool's own error.
inline void check_status(const ExtractionOutcome &outcome, bool exiftool_error)
{
    require(outcome.rows.size() == 1 || (exiftool_error && !outcome.rows.empty()),
        "a status outcome has exactly one row, or ExifTool's error row first");
    const TopLevelRow &row = outcome.rows.front();
    require(row.children.empty(), "a status row has no children");
    check_text(row.text, "status text is valid text");
    if (outcome.kind == ExtractionOutcome::Kind::NoMetadata) {
        require(row.text == u"No metadata found.", "no-metadata text", row.text);
    } else {
        require(row.text.startsWith(u"Failed to extract metadata: "), "failure text prefix", row.text);
        require(!row.text.contains(u'\n') && !row.text.contains(u'\r'), "failure text on one line", row.text);
    }
}

// Grouped rows: namespaces distinct, never the dropped one, ordered by ns_sort_key; subtags
// strictly increasing in code-point order (compared as UTF-8 bytes); all text valid.
inline void check_grouped(const TreeRows &rows)
{
    std::set<std::string> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TopLevelRow &row = rows[i];
        check_text(row.text, "namespace is valid text");
        const std::string name = utf8(row.text);
        require(names.insert(name).second, "namespaces distinct", row.text);
        require(model_lower(name) != "exiftool", "exiftool namespace dropped", row.text);
        require(!row.children.empty(), "a namespace row has children", row.text);
        if (i != 0)
            require(!(ns_sort_key(name) < ns_sort_key(utf8(rows[i - 1].text))), "namespaces ordered by sort key",
                rows[i - 1].text + QStringLiteral(" > ") + row.text);
        for (std::size_t j = 0; j < row.children.size(); ++j) {
            const TagRow &child = row.children[j];
            check_text(child.tag, "subtag is valid text");
            check_text(child.value, "value is valid text");
            if (j != 0) {
                const std::u32string previous = rows[i].children[j - 1].tag.toStdU32String();
                require(previous < child.tag.toStdU32String(), "subtags strictly increasing in code points",
                    row.text + QStringLiteral(": ") + rows[i].children[j - 1].tag + QStringLiteral(" !< ") + child.tag);
                require(utf8(row.children[j - 1].tag) < utf8(child.tag), "subtags strictly increasing as UTF-8");
            }
        }
    }
}

// The model: what the rows of one metadata object must be, computed apart from the engine's
// grouping (only the text of non-string values comes from value_text).
inline bool model_skipped_key(std::string_view key)
{
    static const std::set<std::string_view> keys = { "Directory", "MakerNotes", "PreviewImage", "ExifByteOrder",
        "JPEGThumbnail", "ThumbnailImage", "ExifToolVersion", "FileTypeExtension" };
    return keys.contains(key);
}

inline QString model_cut(std::string_view text)
{
    const QString whole = qstring(text);
    // (Not through toUcs4 and back: QString::fromUcs4 drops a leading U+FEFF.)
    qsizetype units = 0;
    for (int code_points = 0; units < whole.size() && code_points < 200; ++code_points)
        units += whole[units].isHighSurrogate() && units + 1 < whole.size() ? 2 : 1;
    if (units == whole.size())
        return whole;
    return whole.left(units) + QStringLiteral(" ... [truncated]");
}

inline std::pair<int, std::string> model_sort_key(const std::string &ns)
{
    const std::string lower = model_lower(ns);
    const auto has = [&lower](const char *part) { return lower.find(part) != std::string::npos; };
    int rank = 2;
    if (lower.rfind("file", 0) == 0)
        rank = 0;
    else if (has("gps") || has("location") || has("latitude") || has("longitude"))
        rank = 1;
    return { rank, lower };
}

inline TreeRows model_rows(const JsonObject &metadata)
{
    struct Namespace {
        std::size_t first = 0;
        std::map<std::string, TagRow> tags; // std::string orders as unsigned bytes: code-point order
    };
    std::map<std::string, Namespace> namespaces;
    std::set<std::string> dropped;
    for (const auto &[key, value] : metadata) {
        if (model_skipped_key(key))
            continue;
        if (std::holds_alternative<std::nullptr_t>(value.data))
            continue;
        const auto *text = std::get_if<std::string_view>(&value.data);
        if (text != nullptr && text->empty())
            continue;
        const std::size_t colon = key.find(':');
        const std::string ns(colon == std::string_view::npos ? std::string_view("General") : key.substr(0, colon));
        const std::string subtag(colon == std::string_view::npos ? key : key.substr(colon + 1));
        if (model_lower(ns) == "exiftool")
            continue;
        const auto [entry, added] = namespaces.try_emplace(ns);
        if (added)
            entry->second.first = namespaces.size();
        // The whole text too, where the value is cut.
        const QString shown = text != nullptr ? model_cut(*text) : value_text(value);
        entry->second.tags[subtag] = tag_row(qstring(subtag), shown,
            { text != nullptr && shown != qstring(*text) ? qstring(*text) : QString(), {}, {}, {} });
    }
    std::vector<std::tuple<std::pair<int, std::string>, std::size_t, const std::string *>> order;
    for (const auto &[name, ns] : namespaces)
        order.emplace_back(model_sort_key(name), ns.first, &name);
    std::sort(order.begin(), order.end());
    TreeRows rows;
    for (const auto &[key, first, name] : order) {
        TopLevelRow &row = rows.emplace_back(TopLevelRow { qstring(*name), {} });
        for (const auto &[subtag, tag] : namespaces.at(*name).tags)
            row.children.push_back(tag);
    }
    return rows;
}

// Falsy in the sense of the scripting languages.
inline bool model_empty_or_false(const JsonValue &value)
{
    if (std::holds_alternative<std::nullptr_t>(value.data))
        return true;
    if (const auto *b = std::get_if<bool>(&value.data))
        return !*b;
    if (const auto *i = std::get_if<JsonInteger>(&value.data))
        return i->digits.find_first_not_of("-0") == std::string_view::npos;
    if (const auto *d = std::get_if<JsonDouble>(&value.data))
        return d->value == 0.0;
    if (const auto *s = std::get_if<std::string_view>(&value.data))
        return s->empty();
    if (const auto *a = std::get_if<JsonArray>(&value.data))
        return a->empty();
    return std::get<JsonObject>(value.data).empty();
}

// ExifTool's own error for the file, from a non-null key of its group (in any letter case)
// whose last part is "Error": "ExifTool:Error", "ExifTool:PLIST:Error".
inline QString model_exiftool_error(const JsonObject &metadata)
{
    for (const auto &[key, value] : metadata) {
        const std::size_t colon = key.find(':');
        if (colon == std::string_view::npos || model_lower(key.substr(0, colon)) != "exiftool")
            continue;
        std::string_view last = key;
        while (last.find(':') != std::string_view::npos)
            last.remove_prefix(last.find(':') + 1);
        if (last == "Error" && !std::holds_alternative<std::nullptr_t>(value.data) && !value_text(value).isEmpty())
            return value_text(value);
    }
    return {};
}

inline void dump_rows(const char *label, const TreeRows &rows)
{
    std::fprintf(stderr, "%s:\n", label);
    for (const TopLevelRow &row : rows) {
        std::fprintf(stderr, "  [%s]\n", row.text.toUtf8().constData());
        for (const TagRow &child : row.children)
            std::fprintf(
                stderr, "    %s = %s\n", child.tag.toUtf8().constData(), child.value.left(80).toUtf8().constData());
    }
}

// Runs one reply through the engine and checks everything that holds for any reply.
inline ExtractionOutcome check_reply(std::string_view reply, QStringView error_line)
{
    current_reply = reply;
    const ExtractionOutcome outcome = outcome_of_reply(reply, error_line);
    using Kind = ExtractionOutcome::Kind;
    const int kinds
        = (outcome.kind == Kind::Grouped) + (outcome.kind == Kind::NoMetadata) + (outcome.kind == Kind::Failed);
    require(kinds == 1, "exactly one outcome kind");

    // The expected kind, and for grouped metadata the expected rows, from decoding the reply here.
    Kind expected = Kind::Failed;
    const JsonObject *metadata = nullptr;
    QString exiftool_error;
    JsonDocument document;
    const JsonValue &decoded = document.root;
    bool blank = reply.find_first_not_of(" \t\n\r") == std::string_view::npos;
    if (!blank) {
        try {
            document = decode_json(reply);
            if (model_empty_or_false(decoded)) {
                expected = Kind::NoMetadata;
            } else if (const auto *array = std::get_if<JsonArray>(&decoded.data)) {
                metadata = std::get_if<JsonObject>(&array->front().data);
                if (metadata != nullptr)
                    exiftool_error = model_exiftool_error(*metadata);
                if (metadata != nullptr && exiftool_error.isEmpty())
                    expected = Kind::Grouped;
            }
        } catch (const JsonDecodeError &error) {
            require(std::string_view(error.what()).find('\n') == std::string_view::npos, "decode error on one line");
        }
    }
    require(outcome.kind == expected, "outcome kind as the reply's JSON says");

    // The grouped rows of the file, which follow ExifTool's error row when it gave one.
    const auto check_rows_of_file = [&](const TreeRows &rows) {
        check_grouped(rows);
        const TreeRows model = model_rows(*metadata);
        if (rows != model) {
            dump_rows("engine rows", rows);
            dump_rows("model rows", model);
            broken("rows as the model says");
        }
        for (const TopLevelRow &row : rows)
            for (const TagRow &child : row.children) {
                require(code_points(child.value) <= 216 || child.value.startsWith(u'[') || child.value.startsWith(u'{')
                        || !child.value.contains(u' '),
                    "a long value is a cut string or a nested value", child.tag);
                check_text(child.whole_value(), "whole value is valid text");
            }
    };
    if (outcome.kind == Kind::Grouped) {
        check_rows_of_file(outcome.rows);
    } else {
        check_status(outcome, !exiftool_error.isEmpty());
        if (!exiftool_error.isEmpty()) {
            const QString text = QStringLiteral("Failed to extract metadata: ")
                + QString(exiftool_error).replace(u'\r', u' ').replace(u'\n', u' ');
            require(
                outcome.rows.front().text == text, "ExifTool's error as the failure text", outcome.rows.front().text);
            require(outcome.exiftool_error == exiftool_error, "ExifTool's error kept whole", outcome.exiftool_error);
            check_rows_of_file(TreeRows(outcome.rows.begin() + 1, outcome.rows.end()));
        } else {
            require(outcome.exiftool_error.isEmpty(), "no ExifTool error without one in the reply");
        }
        if (blank) {
            QString text = QStringLiteral("Failed to extract metadata: ExifTool gave no reply");
            if (!error_line.isEmpty())
                text += QStringLiteral(" (") + error_line.toString().replace(u'\r', u' ').replace(u'\n', u' ') + u')';
            require(outcome.rows.front().text == text, "no-reply failure text", outcome.rows.front().text);
        }
    }
    check_clipboard(outcome.rows);
    return outcome;
}

// The rows with only what a plain reply gives.
inline TreeRows plain_part(TreeRows rows)
{
    for (TopLevelRow &row : rows)
        for (TagRow &tag : row.children)
            tag = tag_row(tag.tag, tag.value, { tag.texts ? tag.texts->value_uncut : QString(), {}, {}, {} });
    return rows;
}

// A reply in the detailed form whose raw values, where given, are the values themselves: its
// outcome is `plain`'s, each tag with an ID and what raw value it has written as its value is.
inline void check_detailed_reply(std::string_view reply, const ExtractionOutcome &plain)
{
    current_reply = reply;
    const ExtractionOutcome outcome = outcome_of_reply(reply, {}, ReplyForm::Detailed);
    require(outcome.kind == plain.kind, "the detailed form's outcome kind is the plain one's");
    require(outcome.exiftool_error == plain.exiftool_error, "ExifTool's error as in the plain form");
    require(plain_part(outcome.rows) == plain.rows, "the detailed form's rows are the plain ones");
    for (const TopLevelRow &row : outcome.rows) {
        for (const TagRow &tag : row.children) {
            if (tag.id())
                check_text(*tag.id(), "an ID is valid text");
            if (tag.raw_value())
                require(*tag.raw_value() == tag.value && *tag.raw_value(true) == tag.whole_value(),
                    "a raw value written as its value is", tag.tag);
        }
    }
}

// Any reply taken in the detailed form: one outcome kind, rows in order, every text valid, in
// every view of the text.
inline void check_any_detailed_reply(std::string_view reply)
{
    current_reply = reply;
    const ExtractionOutcome outcome = outcome_of_reply(reply, {}, ReplyForm::Detailed);
    const bool exiftool_error = !outcome.exiftool_error.isEmpty();
    if (outcome.kind == ExtractionOutcome::Kind::Grouped)
        check_grouped(outcome.rows);
    else
        check_status(outcome, exiftool_error);
    if (exiftool_error)
        check_grouped(TreeRows(outcome.rows.begin() + 1, outcome.rows.end()));
    for (const TopLevelRow &row : outcome.rows) {
        for (const TagRow &tag : row.children) {
            check_text(tag.whole_value(), "whole value is valid text");
            if (tag.id())
                check_text(*tag.id(), "an ID is valid text");
            if (tag.raw_value()) {
                check_text(*tag.raw_value(), "a raw value is valid text");
                check_text(*tag.raw_value(true), "a raw value's whole text is valid text");
            }
        }
    }
    check_text(clipboard_text(outcome.rows, { true, true, true }), "the text in every view is valid text");
}

} // namespace kestrova::fuzz
