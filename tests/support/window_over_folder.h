#pragma once

#include "active_window.h"
#include "app/exif_viewer_app.h"
#include "pick_in_menu.h"
#include "stand_in_exiftool_posix.h"
#include "window_parts.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>

// The window, shown and active, over a folder of files that hold the stand-in ExifTool's replies:
// the stand-in runs `body`, which prints the reply for the file it is given and notes each run in
// the file `runs`, a line starting with the file's path. The file dialog answers `chosen`. Each
// test's own folder derives from it and writes its files.
struct WindowOverFolder {
    explicit WindowOverFolder(const QByteArray &body)
        : exiftool(body)
    {
        window.set_file_chooser([this](auto...) { return chosen; });
        show_active(window);
    }

    void write(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
    }
    [[nodiscard]] QString path(const QString &name) const { return dir.filePath(name); }
    // Opens `name` as if it had been chosen in the dialog.
    void choose(const QString &name)
    {
        chosen = path(name);
        window.select_file();
    }
    // Picks `item` in the tree's menu, opened on `row` or below the rows; returns the menu's texts.
    QStringList menu(const QString &item = {}, const QTreeWidgetItem *row = nullptr)
    {
        const QPoint at
            = row != nullptr ? tree()->visualItemRect(row).center() : QPoint(10, tree()->viewport()->height() - 5);
        const QStringList texts = pick_in_menu(*tree(), at, item);
        activate(window);
        return texts;
    }
    // What ExifTool was run on: each line of `runs` without the folder.
    [[nodiscard]] QStringList runs() const
    {
        QStringList names;
        for (const QByteArray &line : exiftool.file("runs").split('\n'))
            if (!line.isEmpty())
                names << QFileInfo(QString::fromUtf8(line)).fileName();
        return names;
    }
    [[nodiscard]] QTreeWidget *tree() const { return result_tree(window); }
    // The top-level row `top`, or its child `tag`.
    [[nodiscard]] QTreeWidgetItem *row(const QString &top, const QString &tag = {}) const
    {
        const QList<QTreeWidgetItem *> tops = tree()->findItems(top, Qt::MatchExactly);
        if (tops.isEmpty() || tag.isEmpty())
            return tops.value(0);
        for (int i = 0; i < tops.front()->childCount(); ++i)
            if (tops.front()->child(i)->text(0) == tag)
                return tops.front()->child(i);
        return nullptr;
    }
    // What the clipboard holds after `copy`, or after `keys` pressed in the focused widget.
    [[nodiscard]] static QString copied(const std::function<void()> &copy)
    {
        QGuiApplication::clipboard()->setText("nothing copied");
        copy();
        return QGuiApplication::clipboard()->text();
    }
    [[nodiscard]] static QString copied(const QKeySequence &keys)
    {
        return copied([&] { QTest::keySequence(QApplication::focusWidget(), keys); });
    }

    QTemporaryDir dir;
    StandInExifTool exiftool;
    kestrova::ExifViewerApp window;
    QString chosen;
};
