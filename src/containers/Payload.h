// The payload of a built screen saver: the files a saver carries, appended
// behind the runtime executable, closed by a text index and its length.
//
// Layout, from the start of the payload to the end of the file:
//   entry data ... | index text (lines, each ended by CR LF) | int32 LE (T + 4)
// Everything is located from the end of the file, so the length of the
// executable in front never matters.
//
// Index lines of the stand-alone form: "1", the 14-digit build stamp
// (yyyyMMddHHmmss), then a bare file name and its decimal size per entry in
// the order their data lies in the file. The projectable form is the single
// line "0" (index length 7) and carries no files.
#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class QIODevice;

namespace Payload {

// The reader measures every position backwards from the end in 32 bits, so
// the whole payload (entries, index text and the 4 length bytes) must stay
// below 2 GiB.
inline constexpr qint64 kMaxPayloadBytes = 0x7FFFFFFF;

// A saver carries its movies, music, a few side files and its project: far
// fewer than this. The index (IndexText::kMaxIndexText, 1 MiB) and the entry
// count are capped on both sides, so a saver the builder writes is one the
// runtime reads, and a hostile index cannot make the runtime walk millions
// of entries.
inline constexpr int kMaxEntries = 4096;

// "yyyyMMddHHmmss" in local time.
QString buildStamp(const QDateTime &when);

// The bare file name under which a file travels and is unpacked: the text
// after the last "/" or "\", empty when nothing usable is left. Both the
// writer and the reader go through it: the index is outside input to the
// runtime, and a name such as "../../.profile" must never steer a write out
// of the working folder.
QString entryName(const QString &name);

// --- Writing ----------------------------------------------------------------

enum class WriteError {
    None,
    OutputUnavailable, // the saver file cannot be opened for appending
    SourceUnreadable,  // a file to append cannot be opened or read
    OutputFailed,      // writing to the saver failed
    TooLarge,          // the payload would reach 2 GiB
    BadName,           // the file's name reduces to nothing
    AlreadyFinished,   // the index has been written already
    TooManyFiles,      // more than kMaxEntries files, or an index over its cap
};
QString writeErrorText(WriteError error);

// Appends files to an existing saver file (the stub is written first) and
// keeps the index lines while it goes. A file is listed only once all its
// bytes are appended; a failed append is cut off again, so the index always
// describes exactly the bytes in front of it.
class PayloadWriter {
public:
    PayloadWriter(const QString &saverPath, const QDateTime &buildTime);

    // Refuses (before writing anything) when appending these files and the
    // index would reach 2 GiB. appendFiles() runs the same check first.
    WriteError checkFits(const QStringList &sourcePaths) const;

    WriteError appendFile(const QString &sourcePath);
    WriteError appendFiles(const QStringList &sourcePaths);

    // Appends the index text and its length. The writer is done afterwards.
    WriteError finish();

    const QStringList &indexLines() const { return m_lines; }
    // Files listed so far.
    int entryCount() const { return int(m_lines.size() - 2) / 2; }
    // Payload bytes appended so far (entries only).
    qint64 dataBytes() const { return m_dataBytes; }

private:
    qint64 trailerBytes(qint64 extraLineBytes) const;

    QFile m_out;
    QStringList m_lines;
    qint64 m_dataBytes = 0;
    bool m_open = false;
    bool m_finished = false;
};

// Appends the index lines and the length behind whatever `out` holds (at its
// end). Used by PayloadWriter::finish and by the projectable build.
WriteError appendTrailer(QFileDevice &out, const QStringList &lines);

// The projectable form: "0" CR LF and the length 7 behind the stub.
WriteError writeProjectableTrailer(const QString &saverPath);

// --- Reading ----------------------------------------------------------------

enum class WalkStatus {
    Entries,           // format line "1": stamp and entries are valid
    NoPayload,         // the last four bytes give 0 or less
    NoEntries,         // format line other than "1" (projectable "0") or empty index
    // Failures:
    CannotOpen,
    LengthBeyondFile,  // index length greater than the file
    Unreadable,        // length or index text cannot be read in full
    MissingBuildStamp, // format "1" without a stamp line
    BadSize,           // a size text that is not a decimal integer
    SizeBeforeStart,   // the sizes reach before the start of the file
    IndexTooLarge,     // index text over IndexText::kMaxIndexText
    TooManyEntries,    // more than kMaxEntries entries
};
bool isFailure(WalkStatus status);
QString walkStatusText(WalkStatus status);

struct Entry {
    QString name;       // as listed in the index (reduce with entryName before use)
    qint64 offset = 0;  // absolute position of the data in the file
    qint64 size = 0;
};

struct Walk {
    WalkStatus status = WalkStatus::NoPayload;
    qint64 indexLength = 0; // L as read (T + 4)
    QString formatLine;
    // Outside input like the names: reduce it with entryName() before it
    // becomes part of a path (the runtime's extraction marker).
    QString buildStamp;
    // In walk order: the last entry of the index first, the first entry last.
    std::vector<Entry> entries;
};

// Reads only the last four bytes and the index text; never the entries.
Walk walkPayload(QIODevice &file);
Walk walkPayloadFile(const QString &path);

enum class ExtractStatus { Done, ReadFailed, WriteFailed };

struct ExtractResult {
    ExtractStatus status = ExtractStatus::Done;
    int written = 0;
    // Index names that reduce to nothing ("", "..", "dir/"): their data is
    // skipped, nothing is written for them, the other entries still are.
    QStringList skippedNames;
    QString failedName; // the entry that stopped the extraction
};

// Writes every entry of `walk`, in walk order (so of two entries of one name
// the one listed first is written last and remains), to destFolder + its bare
// name, replacing any file of that name. Each entry is streamed through a
// bounded buffer. Stops at the first failure; files written before it stay.
ExtractResult extractEntries(QIODevice &file, const Walk &walk, const QString &destFolder);

} // namespace Payload
