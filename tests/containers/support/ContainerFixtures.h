// Small helpers for the container tests: a scratch folder and hand-made
// payloads and packs built independently of the writers under test (file
// bytes come from tests/support).
#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fixtures {

QByteArray le32(qint32 value);
QByteArray le64(quint64 value);

// Deterministic bytes that do not compress to nothing.
QByteArray noise(qsizetype size, quint32 seed);

// stub + data + index lines (each + CR LF) + int32 LE (text length + 4).
QByteArray payloadBytes(const QByteArray &stub, const QByteArray &data, const QList<QByteArray> &lines);

// One pack entry: 8-byte LE size + zlib stream at the best level.
QByteArray packEntry(const QByteArray &content);
QByteArray packEntry(const QByteArray &content, quint64 announcedSize);

struct PackPart {
    QByteArray line;  // the index line without CR LF
    QByteArray bytes; // the entry bytes
};
// Entries in the order given, index lines in the same order, length field.
QByteArray packBytes(const QList<PackPart> &parts);
// A well-formed part for a file `name` (stored as name + ".Tmp").
PackPart packPart(const QString &name, const QByteArray &content);

class ScratchTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString makeFolder(const QString &name) const;
    QTemporaryDir m_dir;
};

} // namespace fixtures
