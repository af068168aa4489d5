#pragma once

#include <QDir>
#include <QString>

// Makes `dir` the current working directory while it lives, as a development run sees it.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const QString &dir)
        : old_(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~ScopedCurrentDir() { QDir::setCurrent(old_); }
    ScopedCurrentDir(const ScopedCurrentDir &) = delete;
    ScopedCurrentDir &operator=(const ScopedCurrentDir &) = delete;

private:
    QString old_;
};
