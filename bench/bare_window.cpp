// The yardstick of start-up: a Qt Widgets program that only shows an empty window of the viewer's
// size, so that Qt's own start-up (display connection, plugins, the window) is timed alone. With
// --end-at-main it ends as soon as main begins, which times loading Qt's libraries alone: no
// program linked with them can start anything (ExifTool included) sooner.
//   bare_window [--end-at-main]
#include <QApplication>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--end-at-main") == 0)
        return 0;
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(800, 700);
    window.show();
    return application.exec();
}
