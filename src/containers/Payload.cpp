/*
 * Appends a payload to a screen-saver file and reads it back. The payload is entry bytes, then an
 * index text, then a signed 32-bit little-endian length that counts itself. PayloadWriter opens an
 * existing saver and appends whole files at its end, keeping a name line and a size line for each
 * after the format line "1" and a build stamp; finish writes them as the trailer, and after that
 * every call is refused. walkPayload turns the trailer back into entries with absolute offsets,
 * working from the last pair backwards. extractEntries copies each entry to a file of its own
 * through QSaveFile.
 */
#include "Payload.h"

#include "IndexText.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <limits>

namespace Payload {

QString buildStamp(const QDateTime &when)
{
    // Fourteen digits from year to second, zero padded, so stamps have a fixed length.
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString entryName(const QString &name)
{
    return IndexText::bareFileName(name);
}

// --- Writing ----------------------------------------------------------------

QString writeErrorText(WriteError error)
{
    switch (error) {
    case WriteError::None: return QStringLiteral("no error");
    case WriteError::OutputUnavailable: return QStringLiteral("the saver file cannot be opened for appending");
    case WriteError::SourceUnreadable: return QStringLiteral("a file to append cannot be read");
    case WriteError::OutputFailed: return QStringLiteral("writing to the saver file failed");
    case WriteError::TooLarge: return QStringLiteral("the payload would reach 2 GiB");
    case WriteError::BadName: return QStringLiteral("the file has no usable name");
    case WriteError::AlreadyFinished: return QStringLiteral("the payload index is already written");
    case WriteError::TooManyFiles:
        return QStringLiteral("a screen saver carries at most %1 files and a 1 MiB index").arg(kMaxEntries);
    }
    return {};
}

namespace {

qint64 lineBytes(const QString &line)
{
    // The line's UTF-8 bytes plus two for the CR LF that joinLines adds after it.
    return line.toUtf8().size() + 2;
}

} // namespace

PayloadWriter::PayloadWriter(const QString &saverPath, const QDateTime &buildTime)
    : m_out(saverPath)
{
    // The index begins with the format line "1" and the build stamp; entry lines follow in
    // name/size pairs.
    m_lines << QStringLiteral("1") << buildStamp(buildTime);
    // ReadWrite rather than Append: a failed append is cut off again with resize().
    m_open = m_out.exists() && m_out.open(QIODevice::ReadWrite) && m_out.seek(m_out.size());
}

qint64 PayloadWriter::trailerBytes(qint64 extraLineBytes) const
{
    // The trailer size with the current lines plus extraLineBytes, including the four-byte length:
    // with only "1" and a 14-digit stamp, trailerBytes(0) is 3 + 16 + 4 = 23.
    qint64 text = extraLineBytes;
    for (const QString &line : m_lines)
        text += lineBytes(line);
    return text + 4;
}

WriteError PayloadWriter::checkFits(const QStringList &sourcePaths) const
{
    // Checks a whole batch against the limits before any byte is written, using the sizes the
    // files have now.
    qint64 total = m_dataBytes;
    qint64 extraLines = 0;
    for (const QString &path : sourcePaths) {
        const QFileInfo info(path);
        if (!info.isFile())
            return WriteError::SourceUnreadable;
        const QString name = entryName(path);
        if (name.isEmpty())
            return WriteError::BadName;
        total += info.size();
        extraLines += lineBytes(name) + lineBytes(QString::number(info.size()));
        // Each file adds its size plus a name line and a size line to the trailer, so the total is
        // checked again after every file.
        if (total + trailerBytes(extraLines) > kMaxPayloadBytes)
            return WriteError::TooLarge;
    }
    // Subtracting 4 leaves only the index text, the part the readers cap at kMaxIndexText.
    if (entryCount() + sourcePaths.size() > kMaxEntries || trailerBytes(extraLines) - 4 > IndexText::kMaxIndexText)
        return WriteError::TooManyFiles;
    return WriteError::None;
}

WriteError PayloadWriter::appendFile(const QString &sourcePath)
{
    if (m_finished)
        return WriteError::AlreadyFinished;
    if (!m_open)
        return WriteError::OutputUnavailable;

    const QString name = entryName(sourcePath);
    if (name.isEmpty())
        return WriteError::BadName;
    // 12 is a size line at its longest, ten digits plus CR LF.
    if (entryCount() >= kMaxEntries || trailerBytes(lineBytes(name) + 12) - 4 > IndexText::kMaxIndexText)
        return WriteError::TooManyFiles;

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return WriteError::SourceUnreadable;

    // The budget for this entry's bytes: what is left below 2 GiB once its
    // two index lines and everything already written are counted. The size
    // line is counted at its longest (10 digits) because the file may change
    // while we read it.
    const qint64 budget = kMaxPayloadBytes - m_dataBytes - trailerBytes(lineBytes(name) + 12);
    if (source.size() > budget)
        return WriteError::TooLarge;

    const qint64 start = m_out.pos();
    WriteError error = WriteError::None;
    qint64 copied = 0;
    // copied is checked against budget after every chunk, so a file that grows while it is read
    // still cannot pass the limit.
    QByteArray buffer(static_cast<qsizetype>(IndexText::kCopyChunk), Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(buffer.data(), buffer.size());
        if (got < 0) {
            error = WriteError::SourceUnreadable;
            break;
        }
        if (got == 0)
            break;
        copied += got;
        if (copied > budget) {
            error = WriteError::TooLarge;
            break;
        }
        if (m_out.write(buffer.constData(), got) != got) {
            error = WriteError::OutputFailed;
            break;
        }
    }
    // flush is part of success, so bytes still buffered are not counted as written.
    if (error == WriteError::None && !m_out.flush())
        error = WriteError::OutputFailed;

    if (error != WriteError::None) {
        // Unlisted bytes would shift every entry listed before them.
        m_out.resize(start);
        m_out.seek(start);
        return error;
    }
    // Only a complete copy is counted and listed; the size line records the bytes actually copied,
    // not the size seen before.
    m_dataBytes += copied;
    m_lines << name << QString::number(copied);
    return WriteError::None;
}

WriteError PayloadWriter::appendFiles(const QStringList &sourcePaths)
{
    if (m_finished)
        return WriteError::AlreadyFinished;
    if (!m_open)
        return WriteError::OutputUnavailable;
    // A batch that does not fit fails as a whole before anything is appended; each appendFile then
    // checks again against the live file.
    if (const WriteError fits = checkFits(sourcePaths); fits != WriteError::None)
        return fits;
    for (const QString &path : sourcePaths) {
        if (const WriteError error = appendFile(path); error != WriteError::None)
            return error;
    }
    return WriteError::None;
}

WriteError PayloadWriter::finish()
{
    if (m_finished)
        return WriteError::AlreadyFinished;
    if (!m_open)
        return WriteError::OutputUnavailable;
    // Re-checked because the lines grow with every append; m_finished is set only on success, so a
    // failed finish can be called again.
    if (m_dataBytes + trailerBytes(0) > kMaxPayloadBytes)
        return WriteError::TooLarge;
    const WriteError error = appendTrailer(m_out, m_lines);
    if (error == WriteError::None) {
        m_finished = true;
        m_out.close();
    }
    return error;
}

WriteError appendTrailer(QFileDevice &out, const QStringList &lines)
{
    const QByteArray text = IndexText::joinLines(lines);
    if (text.size() + 4 > kMaxPayloadBytes)
        return WriteError::TooLarge;
    // The trailer always goes at the current end of the file, whatever the position was.
    const qint64 start = out.size();
    if (!out.seek(start))
        return WriteError::OutputFailed;
    // The length counts the text and its own four bytes, which is what walkPayload subtracts.
    const qint32 length = qToLittleEndian(static_cast<qint32>(text.size() + 4));
    QByteArray trailer = text;
    trailer.append(reinterpret_cast<const char *>(&length), 4);
    if (out.write(trailer) != trailer.size() || !out.flush()) {
        // A failed write is cut back to the old end so that no partial trailer remains.
        out.resize(start);
        return WriteError::OutputFailed;
    }
    return WriteError::None;
}

WriteError writeProjectableTrailer(const QString &saverPath)
{
    QFile out(saverPath);
    if (!out.exists() || !out.open(QIODevice::ReadWrite))
        return WriteError::OutputUnavailable;
    // A single "0" line gives a 3-byte text and a length of 7; walkPayload reads it as a payload
    // without entries because the first line is not "1".
    return appendTrailer(out, {QStringLiteral("0")});
}

// --- Reading ----------------------------------------------------------------

bool isFailure(WalkStatus status)
{
    // NoPayload and NoEntries are normal outcomes, like Entries; every other status is a failure.
    switch (status) {
    case WalkStatus::Entries:
    case WalkStatus::NoPayload:
    case WalkStatus::NoEntries:
        return false;
    default:
        return true;
    }
}

QString walkStatusText(WalkStatus status)
{
    switch (status) {
    case WalkStatus::Entries: return QStringLiteral("payload with entries");
    case WalkStatus::NoPayload: return QStringLiteral("no payload");
    case WalkStatus::NoEntries: return QStringLiteral("payload without entries");
    case WalkStatus::CannotOpen: return QStringLiteral("the file cannot be opened");
    case WalkStatus::LengthBeyondFile: return QStringLiteral("the index length is greater than the file");
    case WalkStatus::Unreadable: return QStringLiteral("the index cannot be read in full");
    case WalkStatus::MissingBuildStamp: return QStringLiteral("the index has no build stamp");
    case WalkStatus::BadSize: return QStringLiteral("an entry size is not a decimal number");
    case WalkStatus::SizeBeforeStart: return QStringLiteral("an entry reaches before the start of the file");
    case WalkStatus::IndexTooLarge: return QStringLiteral("the index is larger than 1 MiB");
    case WalkStatus::TooManyEntries: return QStringLiteral("the index lists more than %1 files").arg(kMaxEntries);
    }
    return {};
}

Walk walkPayload(QIODevice &file)
{
    Walk walk;
    const qint64 fileLength = file.size();

    QByteArray bytes;
    if (fileLength < 4 || !IndexText::readAt(file, fileLength - 4, 4, bytes)) {
        walk.status = WalkStatus::Unreadable;
        return walk;
    }
    // Read as signed: a length with the top bit set is negative and, like zero, means no payload.
    const qint64 length = qFromLittleEndian<qint32>(bytes.constData());
    walk.indexLength = length;
    if (length <= 0) {
        walk.status = WalkStatus::NoPayload;
        return walk;
    }
    if (length > fileLength) {
        walk.status = WalkStatus::LengthBeyondFile;
        return walk;
    }
    if (length - 4 > IndexText::kMaxIndexText) {
        walk.status = WalkStatus::IndexTooLarge;
        return walk;
    }
    // A length of 1 to 3 cannot even cover its own four bytes.
    if (length < 4 || !IndexText::readAt(file, fileLength - length, length - 4, bytes)) {
        walk.status = WalkStatus::Unreadable;
        return walk;
    }

    const QList<QByteArray> lines = IndexText::splitLines(bytes);
    // An index made only of terminators, or starting with a zero byte, splits into no lines.
    if (lines.isEmpty()) {
        walk.status = WalkStatus::NoEntries;
        return walk;
    }
    walk.formatLine = IndexText::decodeLine(lines[0]);
    // Any first line other than "1" means a payload without entries; formatLine keeps it for the
    // caller.
    if (lines[0] != "1") {
        walk.status = WalkStatus::NoEntries;
        return walk;
    }
    if (lines.size() < 2) {
        walk.status = WalkStatus::MissingBuildStamp;
        return walk;
    }
    walk.buildStamp = IndexText::decodeLine(lines[1]);

    // Pairs are counted from the end, so with an odd number of remaining
    // lines the first of them belongs to no entry.
    const qsizetype c = lines.size() - 2;
    // c / 2 is the number of pairs: with 7 lines, c is 5 and there are 2 pairs.
    if (c / 2 > kMaxEntries) {
        walk.status = WalkStatus::TooManyEntries;
        return walk;
    }
    // distance runs from an entry's start to the end of the file, beginning with the trailer's own
    // length; each entry's offset is fileLength minus distance.
    qint64 distance = length;
    for (qsizetype k = 0; k < c / 2; ++k) {
        const QByteArray &nameLine = lines[2 + c - 2 - 2 * k];
        const QByteArray &sizeLine = lines[2 + c - 1 - 2 * k];
        const qint64 size = IndexText::parseDecimal(sizeLine, std::numeric_limits<qint32>::max());
        if (size < 0) {
            walk.status = WalkStatus::BadSize;
            return walk;
        }
        distance += size;
        // An entry that would start before byte 0 stops the walk; entries pushed so far stay in
        // walk.entries.
        if (distance > fileLength) {
            walk.status = WalkStatus::SizeBeforeStart;
            return walk;
        }
        walk.entries.push_back({IndexText::decodeLine(nameLine), fileLength - distance, size});
    }
    walk.status = WalkStatus::Entries;
    return walk;
}

Walk walkPayloadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Walk walk;
        walk.status = WalkStatus::CannotOpen;
        return walk;
    }
    return walkPayload(file);
}

ExtractResult extractEntries(QIODevice &file, const Walk &walk, const QString &destFolder)
{
    ExtractResult result;
    QString folder = destFolder;
    // Only "/" is tested, so a folder ending in "\\" also gets a "/" added.
    if (!folder.endsWith(u'/'))
        folder += u'/';

    for (const Entry &entry : walk.entries) {
        const QString name = entryName(entry.name);
        // Names that reduce to nothing are listed as skipped, and extraction goes on with the next
        // entry.
        if (name.isEmpty()) {
            result.skippedNames << entry.name;
            continue;
        }
        // QSaveFile: a failed copy leaves the earlier file of that name (or
        // none), never a truncated one that a later start would take as good.
        QSaveFile out(folder + name);
        // Unbuffered: a short write (a full disk) must fail the copy, not be
        // met and taken for success by commit's flush.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            result.status = ExtractStatus::WriteFailed;
            result.failedName = entry.name;
            return result;
        }
        if (!IndexText::copyRange(file, entry.offset, entry.size, out)) {
            // copyRange cannot tell which side failed; a write error is
            // recorded on the save file (until cancelWriting sets its own).
            result.status = out.error() == QFileDevice::NoError ? ExtractStatus::ReadFailed
                                                                : ExtractStatus::WriteFailed;
            out.cancelWriting();
            result.failedName = entry.name;
            return result;
        }
        // commit replaces the destination only now; a failure here leaves the earlier file of that
        // name.
        if (!out.commit()) {
            result.status = ExtractStatus::WriteFailed;
            result.failedName = entry.name;
            return result;
        }
        // written counts committed files only; files committed before a later failure stay in
        // place.
        ++result.written;
    }
    return result;
}

} // namespace Payload
