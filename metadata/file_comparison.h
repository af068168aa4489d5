#pragma once

#include "metadata/clipboard_text.h"
#include "metadata/outcome.h"
#include "metadata/tag_filter.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace kestrova {

// A tag as the tree names it: its namespace's row and its own.
struct TagKey {
    QStringView ns;
    QStringView subtag;
};

// The tags that differ between any two files and say nothing of their content: where the file
// lies, its dates and permissions in the file system, and the name ExifTool was given. They are
// never counted, and shown only with all tags.
inline constexpr std::array<TagKey, 7> file_system_tags { {
    { u"File", u"System:FileName" },
    { u"File", u"System:Directory" },
    { u"File", u"System:FileModifyDate" },
    { u"File", u"System:FileAccessDate" },
    { u"File", u"System:FileInodeChangeDate" },
    { u"File", u"System:FilePermissions" },
    { u"General", u"SourceFile" },
} };

[[nodiscard]] bool is_file_system_tag(QStringView ns, QStringView subtag);

// How a tag of this file stands to the other file's.
enum class TagState {
    Different, // both have it, with different values
    OnlyInThisFile,
    OnlyInOtherFile,
    Same,
};

// One tag of either file, or of both.
struct ComparedTag {
    QString tag;
    std::optional<TagRow> this_row; // none: not in this file
    std::optional<TagRow> other_row; // none: not in the other file
    TagState state = TagState::Same;
    bool file_system = false; // one of file_system_tags

    // Each file's value as its cell shows it, cut; none where the file lacks the tag.
    [[nodiscard]] std::optional<QString> this_value() const
    {
        return this_row ? std::optional(this_row->value) : std::nullopt;
    }
    [[nodiscard]] std::optional<QString> other_value() const
    {
        return other_row ? std::optional(other_row->value) : std::nullopt;
    }
    bool operator==(const ComparedTag &) const = default;
};

// A namespace of either file, or of both, with the tags of both.
struct ComparedNamespace {
    QString text;
    std::vector<ComparedTag> tags;
    bool operator==(const ComparedNamespace &) const = default;
};

// The error row of a file that ExifTool read only in part, which stands before the namespaces.
struct ComparedStatus {
    enum class Side { ThisFile, OtherFile };
    Side side = Side::ThisFile;
    QString text; // as the file's own row holds it ("Failed to extract metadata: File is empty")
    bool operator==(const ComparedStatus &) const = default;
};

// The tags that differ, the file-system tags never among them.
struct ComparisonCounts {
    std::size_t different = 0;
    std::size_t only_in_this_file = 0;
    std::size_t only_in_other_file = 0;
    [[nodiscard]] bool any() const { return different + only_in_this_file + only_in_other_file > 0; }
    bool operator==(const ComparisonCounts &) const = default;
};

// Two files' rows side by side. Its top-level rows are the statuses (this file's, then the
// other's), then the namespaces; a RowPlace counts them in that order.
struct FileComparison {
    std::vector<ComparedStatus> statuses;
    std::vector<ComparedNamespace> namespaces;
    ComparisonCounts counts; // of the whole comparison, also when only a part of it is held
    TagView view {}; // what was compared, and what its text shows
    bool operator==(const FileComparison &) const = default;
};

// Whether a file's rows can be compared: not when ExifTool could not read it at all (its error
// row alone). "No metadata found." compares as a file without tags.
[[nodiscard]] bool can_compare(const ExtractionOutcome &outcome);

// Matches the tags of two files by namespace and tag. Every tag of either file is held, in the
// order that one file's rows would give to the tags of both: namespaces ranked and sorted as
// ns_sort_key says (those of equal keys, as XMP and xmp, in this file's order, then the other's),
// tags in code-point order. A tag of both files is the same when its whole value is (a difference
// past the cut counts), and, as `view` shows them, its ID and its raw value; the text shows what
// `view` says. Nothing when either file cannot be compared.
[[nodiscard]] std::optional<FileComparison> compare_files(
    const ExtractionOutcome &this_file, const ExtractionOutcome &other_file, const TagView &view = {});

// Whether a tag is shown: by default those that differ, never the file-system tags; with
// `all_tags`, every one.
[[nodiscard]] bool is_shown(const ComparedTag &tag, bool all_tags);

// Whether `filter` shows a compared tag: when it would show the tag in this file's rows or in
// the other's.
[[nodiscard]] bool matches(const TagFilter &filter, QStringView ns, const ComparedTag &tag);

// The part of a comparison that is shown: the tags is_shown and matching `filter`, the namespaces
// with any such tag, and every status; the counts stay those of the whole.
[[nodiscard]] FileComparison shown_comparison(
    const FileComparison &comparison, bool all_tags, const TagFilter &filter = TagFilter());

// Which of a comparison's rows `filter` leaves shown, as shown_rows tells it of one file's rows:
// the tags that match, the namespaces with any, and every status; its top-level rows counted as
// a RowPlace counts them. Over shown_comparison(comparison, all_tags), it shows what
// shown_comparison(comparison, all_tags, filter) holds.
[[nodiscard]] ShownRows shown_rows(const FileComparison &comparison, const TagFilter &filter);

// "Compared with NAME: 24 different, 3 only in this file, 5 only in the other file".
[[nodiscard]] QString counts_line(const ComparisonCounts &counts, QStringView other_name);

// The text of a comparison, of every row it holds (so of shown_comparison's for what is shown):
// the counts line and an empty line; the statuses, this file's as its heading line and the
// other's behind "> ", and an empty line; then each namespace's heading line, each tag's lines
// ("< " this file's tag_lines, "> " the other's, "  " for the same tag in both, in the comparison's
// view), every further line behind the same mark, and an empty line.
[[nodiscard]] QString comparison_text(const FileComparison &comparison, QStringView other_name);

// What copying the one row at `place` of comparison_text's rows gives: a namespace's block as it
// stands there, a tag's lines without the last line feed, or a status's text behind its mark.
[[nodiscard]] QString compared_row_text(const FileComparison &comparison, RowPlace place);

} // namespace kestrova
