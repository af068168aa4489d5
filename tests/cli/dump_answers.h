#pragma once

#include <QByteArray>

// Bodies of the `answer` function of the stay-open stand-in (stay_open_body) for test_dump, kept
// out of the test's own file, where moc would stumble on their shell text.

// Replies with the path as SourceFile; with "error" in the path also with ExifTool's Error tag.
[[nodiscard]] QByteArray reply_with_path();
// reply_with_path, after 0.6 s for 1.jpg and 0.3 s for 2.jpg; appends its pid to the file pids.
[[nodiscard]] QByteArray slow_first_files();
// reply_with_path, but two objects for a path holding '*', as ExifTool for Windows expands it.
[[nodiscard]] QByteArray two_objects_for_a_pattern();
// reply_with_path, but nothing at all for a path holding "none".
[[nodiscard]] QByteArray no_reply_for_none();
// A Comment, or ExifTool's Error tag, holding escape sequences, BEL, CR, tab and a C1 control.
[[nodiscard]] QByteArray comment_with_controls();
[[nodiscard]] QByteArray error_with_controls();
// One object for each path of the command, naming it, as ExifTool answers for several files;
// but for a path holding "hang" it never answers, for "dies" it ends, for "warns" it also writes
// a warning to standard error, and for "renamed" it names another file.
[[nodiscard]] QByteArray an_object_for_each_path();
// A photo's tags, by the path: ISO 200 for one holding "iso200", else 100; an Artist but for
// "noartist"; ExifTool's Error tag too for "error"; no tags at all for "empty" and no reply for
// "none".
[[nodiscard]] QByteArray photo_by_name();
