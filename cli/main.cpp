#include "dump.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char *argv[])
{
#if defined(Q_OS_WIN)
    // The text is written byte for byte; text mode would turn each line feed into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QCoreApplication application(argc, argv);
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return kestrova::run_dump(application.arguments().mid(1), out, err);
}
