// Test helper on a real X display.
//   vespra_testhost host X Y W H   opens a plain green window of W x H at X, Y,
//                                  prints its X11 id (decimal) and runs until
//                                  its standard input closes or it is killed.
//   vespra_testhost grab FILE      saves the whole screen as a PNG file.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("grab")) {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return 2;
        return screen->grabWindow(0).save(args[2], "PNG") ? 0 : 3;
    }
    if (args.size() >= 6 && args[1] == QLatin1String("host")) {
        QWidget window;
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(0, 200, 0));
        window.setPalette(pal);
        window.setGeometry(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
        window.show();
        std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                app.quit();
        });
        return app.exec();
    }
    std::fprintf(stderr, "usage: vespra_testhost host X Y W H | grab FILE\n");
    return 1;
}
