// Built savers on the test X display (GLIMMORA_TEST_DISPLAY): starting them
// with a private environment, screenshots, the pointer and the keyboard, and
// the top-level windows a process shows with their EWMH window state.
// Header-only, so that the maker's end-to-end test can use it too; it talks
// to the display through the X utilities (xdotool, xprop, ImageMagick's
// import) instead of a connection of its own.
#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <cstdlib>
#include <functional>

namespace saver_display {

class SaverDisplay
{
public:
    // `scratch` is a private folder for screenshots. The environment of the
    // programs is this process's own (the tests have redirected HOME, the
    // XDG folders and the system folder already) on the test display.
    explicit SaverDisplay(const QString &scratch)
        : m_display(qEnvironmentVariable("GLIMMORA_TEST_DISPLAY")),
          m_bin(qEnvironmentVariable("GLIMMORA_BIN_DIR")),
          m_scratch(scratch.endsWith(QLatin1Char('/')) ? scratch : scratch + QLatin1Char('/'))
    {
        QDir().mkpath(m_scratch);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), m_display);
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    }

    // A display and the utilities the checks need.
    bool usable() const
    {
        if (m_display.isEmpty())
            return false;
        for (const char *tool : {"xdotool", "xprop", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return false;
        }
        return true;
    }
    QString bin() const { return m_bin; }
    QProcessEnvironment env() const { return m_env; }
    void setEnv(const QString &name, const QString &value) { m_env.insert(name, value); }

    // Runs a utility on the display; its standard output.
    QString run(const QString &program, const QStringList &arguments, int timeoutMs = 10000) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(program, arguments);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished(1000);
            return QString();
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // The whole screen.
    QImage grab() const
    {
        const QString file = m_scratch + QStringLiteral("shot.png");
        QFile::remove(file);
        run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:") + file});
        QImage image(file);
        QFile::remove(file); // no screenshots stay behind
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // Polls the screen until `ok` holds; false after about ten seconds.
    bool waitForScreen(const std::function<bool(const QImage &)> &ok, QImage *last = nullptr) const
    {
        for (int i = 0; i < 40; ++i) {
            const QImage shot = grab();
            if (!shot.isNull() && ok(shot)) {
                if (last)
                    *last = shot;
                return true;
            }
            QTest::qWait(250);
        }
        return false;
    }

    void mouseTo(int x, int y) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    }
    void click(int x, int y) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                        QStringLiteral("click"), QStringLiteral("1")});
    }
    void key(quint64 window, const QString &name) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"), QString::number(window), name});
    }

    // The mapped top-level windows of a process (by their _NET_WM_PID).
    QList<quint64> windowsOf(qint64 pid) const
    {
        QList<quint64> ids;
        const QString out = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                           QStringLiteral("--pid"), QString::number(pid)});
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ids << line.trimmed().toULongLong();
        return ids;
    }

    // Waits until the process shows `count` windows; them (empty on time-out).
    QList<quint64> waitForWindows(qint64 pid, int count) const
    {
        for (int i = 0; i < 40; ++i) {
            const QList<quint64> ids = windowsOf(pid);
            if (ids.size() == count)
                return ids;
            QTest::qWait(250);
        }
        return {};
    }

    // The atom names in the window's _NET_WM_STATE.
    QStringList windowState(quint64 window) const
    {
        // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE, _NET_WM_STATE_SKIP_TASKBAR"
        const QString out = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                         QStringLiteral("_NET_WM_STATE")});
        const qsizetype eq = out.indexOf(QLatin1Char('='));
        if (eq < 0)
            return {};
        QStringList atoms;
        for (const QString &atom : out.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            atoms << atom.trimmed();
        return atoms;
    }

    // The window's place on the screen and its size.
    QRect windowGeometry(quint64 window) const
    {
        const QString out = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                                           QString::number(window)});
        QRect r;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("X=")))
                r.moveLeft(value.toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                r.moveTop(value.toInt());
            else if (line.startsWith(QLatin1String("WIDTH=")))
                r.setWidth(value.toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                r.setHeight(value.toInt());
        }
        return r;
    }

private:
    QString m_display, m_bin, m_scratch;
    QProcessEnvironment m_env;
};

inline QColor pixelAt(const QImage &image, QPoint p) { return QColor(image.pixel(p)); }

inline bool nearColor(const QColor &a, const QColor &b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The first (top-most, then left-most) area of `color` at least minWidth
// wide: its rectangle, found by walking right and down from its corner.
inline QRect findArea(const QImage &image, const QColor &color, int minWidth)
{
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = nearColor(pixelAt(image, {x, y}), color, 2) ? run + 1 : 0;
            if (run < minWidth)
                continue;
            const int left = x - run + 1;
            int right = x;
            while (right + 1 < image.width() && nearColor(pixelAt(image, {right + 1, y}), color, 2))
                ++right;
            int bottom = y;
            while (bottom + 1 < image.height() && nearColor(pixelAt(image, {left, bottom + 1}), color, 2))
                ++bottom;
            return QRect(QPoint(left, y), QPoint(right, bottom));
        }
    }
    return QRect();
}

// Whether every pixel of r (inside the image) is near `color`.
inline bool allOf(const QImage &image, const QRect &r, const QColor &color, int tolerance = 8)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!nearColor(pixelAt(image, {x, y}), color, tolerance))
                return false;
    return !r.isEmpty();
}

} // namespace saver_display
