#include "MakerTestEnv.h"

#include <QFileInfo>

#include <vector>

namespace {
const char *const Variables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "GLIMMORA_HOME",
                                 "GLIMMORA_SYSTEM_DIR", "GLIMMORA_WINDOWS_DIR"};
}

TempHome::TempHome()
{
    for (const char *name : Variables)
        m_saved.append({name, qgetenv(name)});
    const QString home = m_dir.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(appFolder());
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("GLIMMORA_HOME", appFolder().toLocal8Bit());
    qputenv("GLIMMORA_SYSTEM_DIR", (m_dir.path() + QStringLiteral("/system")).toLocal8Bit());
    qputenv("GLIMMORA_WINDOWS_DIR", (m_dir.path() + QStringLiteral("/windows")).toLocal8Bit());
}

TempHome::~TempHome()
{
    for (const auto &[name, value] : m_saved) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

bool exists(const QString &path) { return QFileInfo::exists(path); }

QStringList sectionLines(const QString &path, const QString &section)
{
    const QString text = QString::fromUtf8(readBytes(path));
    QStringList lines;
    bool inside = false;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(u'['))
            inside = line == u'[' + section + u']';
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

QByteArray plainMovie(int frames, int background)
{
    QByteArray body;
    // RECT with 15-bit fields: 0, 11000, 0, 8000 twips (65 bits, written bit by bit).
    std::vector<bool> bits;
    const auto put = [&bits](quint32 v, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back((v >> i) & 1u);
    };
    put(15, 5);
    for (quint32 v : {0u, 11000u, 0u, 8000u})
        put(v, 15);
    while (bits.size() % 8)
        bits.push_back(false);
    for (size_t i = 0; i < bits.size(); i += 8) {
        int byte = 0;
        for (size_t j = 0; j < 8; ++j)
            byte = (byte << 1) | int(bits[i + j]);
        body.append(char(byte));
    }
    body.append(char(0)).append(char(12)); // 12 frames a second
    body.append(char(frames & 0xFF)).append(char(frames >> 8));
    if (background >= 0) {
        body.append(char(0x43)).append(char(0x02)); // SetBackgroundColor, 3 bytes
        body.append(char((background >> 16) & 0xFF)).append(char((background >> 8) & 0xFF)).append(char(background & 0xFF));
    }
    for (int i = 0; i < frames; ++i)
        body.append(char(0x40)).append(char(0)); // ShowFrame
    body.append(char(0)).append(char(0));        // End
    QByteArray file("FWS");
    file.append(char(6));
    const quint32 length = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i)
        file.append(char((length >> (8 * i)) & 0xFF));
    return file + body;
}
