// Fixtures of the runtime tests: an isolated folder tree (system folder and
// temporary folder redirected into it), test movies and built savers.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable failure messages for Qt texts (gtest would print them byte-wise).
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *os) { *os << '[' << texts.join(", ").toStdString() << ']'; }

namespace runtime_testing {

// A fresh tree with "system/" (GLIMMORA_SYSTEM_DIR) and "tmp/" (TMPDIR);
// both variables are restored when it goes.
class IsolatedFolders {
public:
    IsolatedFolders();
    ~IsolatedFolders();
    QString root() const { return m_dir.path() + QLatin1Char('/'); }
    QString systemDir() const { return root() + QStringLiteral("system/"); }
    QString tempDir() const { return root() + QStringLiteral("tmp/"); }
    // Every file below the root, relative to it, sorted.
    QStringList allFiles() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldSystem, m_oldTmp;
    bool m_hadSystem, m_hadTmp;
};

// A movie of `pixels` whose whole stage is one colour, `frames` frames long.
// With stopAtEnd the last frame stops the movie there.
QByteArray SolidMovie(QSize pixels, const QColor &color, int frames, bool stopAtEnd = true,
                      bool compressed = false);

bool WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);

// Writes `stub` to saverPath and appends the files as a stand-alone payload
// built at `when`.
bool BuildSaver(const QString &saverPath, const QByteArray &stub, const QStringList &files,
                const QDateTime &when = QDateTime(QDate(2007, 3, 3), QTime(14, 5, 9)));

// Appends raw index lines and their length behind whatever the file holds
// (hand-made, possibly damaged, payloads).
bool AppendRawIndex(const QString &saverPath, const QByteArray &data, const QStringList &lines,
                    qint32 lengthOverride = 0);

// Project text: sections of "key=value" lines joined with CR LF.
QString Project(const QList<QPair<QString, QStringList>> &sections);

} // namespace runtime_testing
