/*
 * Builds the files and folders the runtime tests work on. IsolatedFolders points
 * GLIMMORA_SYSTEM_DIR and TMPDIR into a temporary tree and puts back the earlier values when it is
 * destroyed. The other helpers write a one-colour SWF movie, read and write whole files, and build
 * a saver by writing a stub and appending a payload. AppendRawIndex adds a hand-made index with a
 * little-endian length after any data. Project joins INI-style sections with CR LF.
 */
#include "RuntimeFixtures.h"

#include "Payload.h"
#include "SwfBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace runtime_testing {

IsolatedFolders::IsolatedFolders()
{
    // Whether each variable was set is kept apart from its value, since qgetenv gives an empty
    // array both for unset and for empty.
    m_hadSystem = qEnvironmentVariableIsSet("GLIMMORA_SYSTEM_DIR");
    m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    m_oldSystem = qgetenv("GLIMMORA_SYSTEM_DIR");
    m_oldTmp = qgetenv("TMPDIR");
    // The folders exist before the variables point at them.
    QDir().mkpath(systemDir());
    QDir().mkpath(tempDir());
    qputenv("GLIMMORA_SYSTEM_DIR", systemDir().toLocal8Bit());
    qputenv("TMPDIR", m_dir.path().toLocal8Bit() + "/tmp");
}

IsolatedFolders::~IsolatedFolders()
{
    // An unset variable is unset again rather than left set to an empty value.
    if (m_hadSystem)
        qputenv("GLIMMORA_SYSTEM_DIR", m_oldSystem);
    else
        qunsetenv("GLIMMORA_SYSTEM_DIR");
    if (m_hadTmp)
        qputenv("TMPDIR", m_oldTmp);
    else
        qunsetenv("TMPDIR");
}

QStringList IsolatedFolders::allFiles() const
{
    QStringList files;
    // Hidden files count too, and subfolders are walked.
    QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(m_dir.path()).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray SolidMovie(QSize pixels, const QColor &color, int frames, bool stopAtEnd, bool compressed)
{
    using flash::testing::SwfBuilder;
    // Stage bounds are in twips, 20 per pixel, so 320×240 pixels gives x 0..6400 and y 0..4800.
    const flash::Rect stage{0, pixels.width() * 20, 0, pixels.height() * 20};
    const flash::Rgba fill{uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()), 255};
    SwfBuilder b(6, stage, 24);
    b.setBackgroundColor(fill);
    b.defineShape(SwfBuilder::rectangle(1, stage, fill));
    b.place(1, 1);
    for (int i = 0; i < frames; ++i) {
        // Only the last frame carries the action: with frames = 3 it goes on frame i = 2, and with
        // frames = 0 no frame is shown at all.
        if (stopAtEnd && i == frames - 1)
            b.doAction(QByteArray("\x07\x00", 2)); // stop
        b.showFrame();
    }
    return b.bytes(compressed ? SwfBuilder::Zlib : SwfBuilder::None);
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first, so deep test paths need no setup.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Succeeds only if the whole buffer was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool BuildSaver(const QString &saverPath, const QByteArray &stub, const QStringList &files, const QDateTime &when)
{
    // The stub goes first; the payload writer then appends after it.
    if (!WriteFile(saverPath, stub))
        return false;
    Payload::PayloadWriter writer(saverPath, when);
    // finish runs only if every file was appended without error.
    return writer.appendFiles(files) == Payload::WriteError::None && writer.finish() == Payload::WriteError::None;
}

bool AppendRawIndex(const QString &saverPath, const QByteArray &data, const QStringList &lines, qint32 lengthOverride)
{
    QFile f(saverPath);
    if (!f.open(QIODevice::Append))
        return false;
    QByteArray index;
    for (const QString &line : lines)
        index += line.toUtf8() + "\r\n";
    // The length counts the four length bytes themselves. For lines {"a"} the index is "a\r\n" (3
    // bytes), so the length is 7. A zero override means no override, so a length of 0 cannot be
    // forced.
    const qint32 length = lengthOverride ? lengthOverride : qint32(index.size() + 4);
    QByteArray tail(4, '\0');
    // Least significant byte first: 7 becomes 07 00 00 00.
    for (int i = 0; i < 4; ++i)
        tail[i] = char((quint32(length) >> (8 * i)) & 0xFF);
    return f.write(data + index + tail) == data.size() + index.size() + 4;
}

QString Project(const QList<QPair<QString, QStringList>> &sections)
{
    QString text;
    for (const auto &section : sections) {
        // For {{"General", {"k=v"}}} the text is "[General]\r\nk=v\r\n".
        text += QLatin1Char('[') + section.first + QStringLiteral("]\r\n");
        for (const QString &line : section.second)
            text += line + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace runtime_testing
