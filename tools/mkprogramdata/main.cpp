// mkprogramdata SHARE_DIR: writes the program data Glimmora ships, laid out
// as an installation's share folder:
//   SHARE_DIR/glimmora/           config.ini, Stuff/, Help.html, Help/
//   SHARE_DIR/icons/hicolor/      the program's and the project type's icons
// Used at build time (the build tree then holds share/ beside bin/, like an
// installation). Pictures already in SHARE_DIR/glimmora/Help (the
// screenshots of the test run) are left alone.
#include "InitialData.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Drawing needs a GUI application but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkprogramdata SHARE_DIR\n");
        return 2;
    }
    const QString share = QDir::cleanPath(QString::fromLocal8Bit(argv[1])) + u'/';
    QStringList failed = maker::initialdata::WriteInitialData(share + QStringLiteral("glimmora"));
    failed += maker::initialdata::WriteThemeIcons(share + QStringLiteral("icons/hicolor"));
    for (const QString &path : failed)
        std::fprintf(stderr, "mkprogramdata: could not write %s\n", qPrintable(path));
    return failed.isEmpty() ? 0 : 1;
}
