// Helpers shared by the payload and the setup-tool pack: both end with a short
// text index followed by its length, and both indexes are read line by line.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QIODevice;

namespace IndexText {

// Bound of every streamed copy: memory use never depends on an entry's size.
inline constexpr qint64 kCopyChunk = 128 << 10;

// An index is a few lines per file, and a saver or a pack carries at most a
// few thousand files; anything bigger than this is not an index we wrote, and
// reading it would only let a damaged file make us allocate and split it.
inline constexpr qint64 kMaxIndexText = 1ll << 20;

// Splits at CR, LF or CR LF. A zero byte ends the text. Like the classic
// string-list loader, a terminator at the very end adds no empty last line,
// but empty lines in the middle are kept.
QList<QByteArray> splitLines(QByteArrayView text);

// Index text is written as UTF-8; an index that is not valid UTF-8 comes from
// an ANSI (Windows-1252) writer and is decoded as such.
QString decodeLine(QByteArrayView line);

// Lines joined, each followed by CR LF, encoded as UTF-8.
QByteArray joinLines(const QStringList &lines);

// The file-name part of a stored name: the text after the last "/" or "\".
// Empty when nothing usable is left ("", "." or ".."), so a name can never
// lead a write outside the folder it is meant for.
QString bareFileName(const QString &name);

// Strict decimal: one or more ASCII digits, no sign, no blanks; the value must
// fit in `limit`. Returns -1 otherwise.
qint64 parseDecimal(QByteArrayView text, qint64 limit);

// Reads exactly `count` bytes at `offset`; false on a short read or seek failure.
bool readAt(QIODevice &device, qint64 offset, qint64 count, QByteArray &out);

// Copies `count` bytes starting at `offset` of `from` to the current position
// of `to` through a bounded buffer. False on any short read or write.
bool copyRange(QIODevice &from, qint64 offset, qint64 count, QIODevice &to);

} // namespace IndexText
