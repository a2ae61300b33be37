/*
 * Builds a screen saver from a saved project, in one of two forms, and both need a usable title.
 * buildStandard lists the files the project names and refuses to start if any is missing, of the
 * wrong kind or more than a saver can carry. It then writes the stub program into a hidden part
 * file beside the target, patches in the icon, appends each file and an index through
 * PayloadWriter, and renames the part over the target. buildProjectable instead copies the project
 * and its side files into a data folder under the system path and gives the saver only a trailer.
 * Both report progress through setMaximum and step, which share m_value and m_maximum.
 */
#include "SaverBuild.h"

#include "../../runtime/IconSlot.h"

#include "FileSystem.h"
#include "IniFile.h"
#include "ProjectDocument.h"
#include "Payload.h"
#include "Share.h"
#include "Shell.h"
#include "ShowOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <memory>

// Q_INIT_RESOURCE must be used outside any namespace. Calling it also makes
// the linker take the resource object out of the static library.
static void initStubResource()
{
    // The static lambda runs once, on the first call, under C++'s one-time initialisation of local
    // statics, and registers both the stub and the setup-pack resources.
    static const bool done = [] {
        Q_INIT_RESOURCE(glimmora_vespra_stub);
        Q_INIT_RESOURCE(glimmora_setup_pack);
        return true;
    }();
    (void)done;
}

namespace builder {

namespace {

// 128 KiB: on our machines larger blocks made streaming copies markedly
// slower (page-cache write-back), smaller ones add system calls.
constexpr qint64 kChunk = 128 * 1024;

// rwxr-xr-x: only the owner may write; everyone may read and run the file.
const QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

// Streams `in` into path through a temporary file renamed over it.
bool streamToFile(QIODevice &in, const QString &path)
{
    // commit renames QSaveFile's temporary file over path, so a stream that fails leaves any
    // earlier file at path untouched, and cancelWriting throws the temporary away.
    QSaveFile out(path);
    // Unbuffered, so that a short write shows in write()'s result.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    QByteArray buffer(static_cast<qsizetype>(kChunk), Qt::Uninitialized);
    for (;;) {
        // A negative read is an error; zero marks the end of the source.
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) {
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
    // The permissions go on the final file, after commit has put it in place.
    QFile::setPermissions(path, kExecutable);
    return true;
}

// Copies with replacement; silent failure as the collection wants it.
bool copyReplacing(const QString &from, const QString &to)
{
    // A copy of a file onto itself is skipped; success then only means that the file exists.
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return QFileInfo::exists(from);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    if (!streamToFile(in, to))
        return false;
    // streamToFile marks programs executable; a copied data file is not one.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadOther);
    return true;
}

QString quoted(const QString &path) { return u'"' + QDir::toNativeSeparators(path) + u'"'; }

// The part of a path after its last "/" or "\" (paths in projects written on
// Windows use "\").
QString bareName(const QString &path)
{
    // Example: "C:\Data\a.txt" is cut at 7 and gives "a.txt"; with no separator both searches
    // return -1, so mid(0) returns the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

bool renameOver(const QString &from, const QString &to)
{
    // rename(2) replaces the target in one step; QFile::rename refuses to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

} // namespace

// --- Helpers ------------------------------------------------------------------------

bool SaveResourceToFile(const QString &type, const QString &name, const QString &path)
{
    initStubResource();
    // The resource path is ":/<type>/<name>", e.g. ":/ExeFile/SetupExe" for the setup pack;
    // initStubResource runs first so that the resource is registered.
    QFile resource(QStringLiteral(":/") + type + u'/' + name);
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    return streamToFile(resource, path);
}

bool ShowInExplorer(const QString &path) { return platform::showInFileManager(path); }

QString FileTitle(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        // Example: "A/B: C" becomes "A_B_ C". Only path separators, ':' and control characters
        // change; dots and spaces stay, and IsUsableTitle checks for those.
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F
            || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return name;
}

bool IsUsableTitle(const QString &title)
{
    // Titles that are empty, blank or only dots give false: "", "   ", "." and "..".
    const QString trimmed = FileTitle(title).trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QChar c : trimmed) {
        if (c != u'.')
            return true;
    }
    return false;
}

QString PatchIcon(const QString &saverPath, const QString &iconPath)
{
    QFile iconFile(iconPath);
    if (!iconFile.open(QIODevice::ReadOnly))
        return QStringLiteral("The icon file %1 cannot be read.").arg(quoted(iconPath));
    // The size is checked before the icon is read, so an oversized file is never loaded.
    if (iconFile.size() > static_cast<qint64>(IconSlot::kCapacity))
        return QStringLiteral("The icon file %1 is larger than %2 KiB, more than a screen saver can carry.")
            .arg(quoted(iconPath))
            .arg(IconSlot::kCapacity / 1024);
    const QByteArray icon = iconFile.readAll();
    if (!IconSlot::looksLikeIco(icon))
        return QStringLiteral("The file %1 is not an icon file.").arg(quoted(iconPath));

    QFile saver(saverPath);
    if (!saver.open(QIODevice::ReadWrite))
        return QStringLiteral("The screen saver %1 cannot be opened.").arg(quoted(saverPath));
    const qint64 size = saver.size();
    // The mapping is only used to search for the slot. It is released before the write, which then
    // goes through the ordinary file position.
    uchar *bytes = saver.map(0, size);
    if (!bytes)
        return QStringLiteral("The screen saver %1 cannot be read.").arg(quoted(saverPath));
    // findSlot gives the slot's offset, or a negative value when the saver has none.
    const std::int64_t at = IconSlot::findSlot(bytes, size);
    saver.unmap(bytes);
    if (at < 0)
        return QStringLiteral("The screen saver program has no icon slot.");
    // makeSlot turns the icon bytes into the block that fills the slot; the seek, the whole write
    // and the flush must all succeed. An empty return means the icon is in place.
    const QByteArray block = IconSlot::makeSlot(icon);
    if (!saver.seek(at) || saver.write(block) != block.size() || !saver.flush())
        return QStringLiteral("The icon could not be written into %1.").arg(quoted(saverPath));
    return {};
}

// --- Side files -----------------------------------------------------------------

SideFileCollection CollectSideFiles(const QString &projectPath, const QString &targetFolder,
                                    const QString &configDatPath, const QString &maskFolder)
{
    // With an empty targetFolder the files the project names are listed; otherwise they are copied
    // into that folder. In both modes the project is first copied to configDatPath and read back
    // from there, and ok stays false when that copy or that read fails.
    SideFileCollection result;
    if (!copyReplacing(projectPath, configDatPath))
        return result;

    QFile copy(configDatPath);
    if (!copy.open(QIODevice::ReadOnly))
        return result;
    const QString text = ini::decodeText(copy.readAll());
    copy.close();

    const bool listOnly = targetFolder.isEmpty();
    const QString target = listOnly ? QString() : Share::AddBackslash(targetFolder);
    static const QString aniKey = QStringLiteral("AniLbl_EdtText=");
    static const QString maskKey = QStringLiteral("I_ImgMask=");
    static const QString framePicKey = QStringLiteral("FrmPic_EdtPic=");
    static const QString pictureKey = QStringLiteral("Pic_EdtPicture=");

    // The keys always begin their line in files the maker writes, so the
    // value is what follows the key's length, wherever the match was.
    const auto valueAfter = [](const QString &line, const QString &key) {
        return line.mid(key.size()).trimmed();
    };

    // Lines are split on LF and a trailing CR is removed, so projects saved with either line
    // ending read alike. Each line is handled by the first key it contains, in the order below.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.contains(aniKey)) {
            const QString path = valueAfter(line, aniKey);
            // An empty path means "no file"; listing it would fail the build.
            if (path.isEmpty())
                continue;
            if (listOnly) {
                result.sideFiles << path;
                result.texts << path;
            } else {
                copyReplacing(path, target + bareName(path));
            }
        } else if (line.contains(maskKey)) {
            // The mask value is a list. Each non-empty name becomes maskFolder + name + ".jpg",
            // e.g. "Star" gives ".../Stuff/Mask/Star.jpg".
            for (const QString &name : ini::splitList(line.mid(maskKey.size()))) {
                if (name.trimmed().isEmpty())
                    continue;
                const QString source = maskFolder + name + QStringLiteral(".jpg");
                if (listOnly) {
                    result.sideFiles << source;
                    result.pictures << source;
                } else { // the name comes from the project: it must not lead out of the data folder
                    copyReplacing(source, target + bareName(name) + QStringLiteral(".jpg"));
                }
            }
        } else if (line.contains(framePicKey)) {
            // Frame and background pictures are only listed for the payload; in copy mode they
            // stay where they are.
            const QString path = valueAfter(line, framePicKey);
            if (listOnly && !path.isEmpty()) {
                result.sideFiles << path;
                result.pictures << path;
            }
        } else if (line.contains(pictureKey)) {
            const QString path = valueAfter(line, pictureKey);
            if (listOnly && !path.isEmpty()) {
                result.sideFiles << path;
                result.pictures << path;
            }
        }
    }

    if (listOnly) {
        // config.dat is listed last, after every file the project names.
        result.sideFiles << configDatPath;
        result.ok = true;
    } else {
        // Without config.dat the test copy cannot start, so this copy counts.
        result.ok = copyReplacing(configDatPath, target + QStringLiteral("config.dat"));
    }
    return result;
}

bool IsPictureFile(const QString &path)
{
    // The whole image is decoded, and the format is taken from the content, so a file passes only
    // if an image reader can decode it, whatever its extension.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return !reader.read().isNull();
}

bool IsTextFile(const QString &path)
{
    // An animated label's text is a few lines; far more is not one.
    constexpr qint64 kMaxText = 4 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte more than the limit is read so that a longer file shows itself: exactly 4 MiB
    // passes and 4 MiB + 1 fails. Bytes of 0x80 and above are allowed, so UTF-8 and other 8-bit
    // text pass.
    const QByteArray bytes = file.read(kMaxText + 1);
    if (bytes.size() > kMaxText)
        return false;
    // Tab, line breaks, form feed and the old end-of-file mark are text;
    // every other control byte (a zero above all) is binary data.
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A) || u == 0x7F)
            return false;
    }
    return true;
}

QString CheckSideFileKinds(const SideFileCollection &collection)
{
    // Pictures are checked before texts, and the first failure is returned.
    for (const QString &path : collection.pictures) {
        if (!IsPictureFile(path))
            return QStringLiteral("The file %1 is named as a picture but is not one; the screen saver was not built.")
                .arg(quoted(path));
    }
    for (const QString &path : collection.texts) {
        if (!IsTextFile(path))
            return QStringLiteral("The file %1 is named as a text file but is not text; the screen saver was not "
                                  "built.")
                .arg(quoted(path));
    }
    return {};
}

// --- The builds ---------------------------------------------------------------------

SaverBuild::SaverBuild(BuildRequest request)
    : m_request(std::move(request))
{
}

QString SaverBuild::standardSaverPath(const QString &title)
{
    // Example: the title "My Show" gives the documents path + "QVP Project/SCR/My Show.scr".
    return Share::GetMyDocumentsPath() + QStringLiteral("QVP Project/SCR/") + FileTitle(title)
        + QStringLiteral(".scr");
}

QString SaverBuild::projectableSaverPath(const QString &title)
{
    // The projectable saver and its data folder sit side by side under the system path, both named
    // by FileTitle(title).
    return Share::GetSystemPath() + FileTitle(title) + QStringLiteral(".scr");
}

QString SaverBuild::dataFolder(const QString &title) { return Share::GetSystemPath() + FileTitle(title) + u'/'; }

void SaverBuild::removeTestCopy(const QString &title)
{
    // The title is trimmed first, so " Show " and "Show" remove the same test copy.
    const QString trimmed = title.trimmed();
    // An unusable title would name the system folder itself or its parent.
    if (!IsUsableTitle(trimmed))
        return;
    const QString saver = projectableSaverPath(trimmed);
    if (QFileInfo::exists(saver))
        QFile::remove(saver);
    const QString folder = Share::GetSystemPath() + FileTitle(trimmed);
    if (QFileInfo(folder).isDir())
        Share::DeleteDir(folder);
}

QStringList SaverBuild::payloadFiles(const QString &projectPath, const QStringList &sideFiles)
{
    ini::IniFile doc;
    doc.load(projectPath);
    QStringList files;
    // Payload order: every Media item, then every Music item, then the optional control, then the
    // side files with config.dat last. buildStandard matches index entries to their sources by
    // this order.
    for (const QString &section : {QStringLiteral("Media"), QStringLiteral("Music")}) {
        const int count = project::listCount(doc, section);
        for (int i = 0; i < count; ++i)
            files << doc.value(section, project::itemKey(i));
    }
    // The player is built into the runtime, so the control file is an extra
    // that a saver may carry, never one it needs: with none in the program
    // folder (the usual case here) the option has nothing to pack, and a
    // project that keeps the option's default must still build.
    const QString control = Share::GetAppPath() + QStringLiteral("ocx/Flash.ocx");
    // A project without options keeps the option's default, as a missing key does.
    const project::ShowOptions options = project::ShowOptions::read(doc).value_or(project::ShowOptions{});
    if (options.packFlashControl && QFileInfo::exists(control))
        files << control;
    files << sideFiles;
    return files;
}

void SaverBuild::setMaximum(int maximum)
{
    // Both progress hooks pass (value, maximum) to the optional callback; setMaximum keeps the
    // current value.
    m_maximum = maximum;
    if (m_request.progress)
        m_request.progress(m_value, m_maximum);
}

void SaverBuild::step(int by)
{
    m_value += by;
    if (m_request.progress)
        m_request.progress(m_value, m_maximum);
}

bool SaverBuild::writeStub(const QString &path, QString *error) const
{
    bool ok = false;
    // An empty stubPath takes the stub built into the program; otherwise the given stub file is
    // streamed over. The error text is written only on failure.
    if (m_request.stubPath.isEmpty()) {
        ok = SaveResourceToFile(StubResourceType, StubResourceName, path);
    } else {
        QFile stub(m_request.stubPath);
        ok = stub.open(QIODevice::ReadOnly) && streamToFile(stub, path);
    }
    if (!ok)
        *error = QStringLiteral("Error file! The screen saver program could not be written to %1.").arg(quoted(path));
    return ok;
}

namespace {

QString untitledMessage()
{
    return QStringLiteral("The screen saver needs a title: enter one on the Information page.");
}

QString projectNotSaved(const QString &projectPath)
{
    return QStringLiteral("The project %1 could not be saved; nothing was built.").arg(quoted(projectPath));
}

QString saverNotWritten(const QString &saverPath)
{
    return QStringLiteral("Error file! The screen saver %1 could not be written.").arg(quoted(saverPath));
}

// Every file is checked before anything is written: a saver that stops half
// way would be useless, and an index that lists missing bytes misplaces
// every entry in front of them. Empty when the files can all be carried.
QString refusalFor(const QStringList &files, const SideFileCollection &side, const QDateTime &buildTime)
{
    // Each file must be a non-empty path to an existing regular file that opens for reading, and
    // must have an entry name.
    for (const QString &file : files) {
        QFile probe(file);
        if (file.isEmpty() || !QFileInfo(file).isFile() || !probe.open(QIODevice::ReadOnly))
            return QStringLiteral("The file %1 is missing or cannot be read; the screen saver was not built.")
                .arg(quoted(file));
        if (Payload::entryName(file).isEmpty())
            return QStringLiteral("The file %1 has no usable name.").arg(quoted(file));
    }
    // Read only now that every file is known to be there.
    if (QString wrongKind = CheckSideFileKinds(side); !wrongKind.isEmpty())
        return wrongKind;
    // A writer with no output path only sizes the payload here: the whole list is checked before
    // any byte is written.
    const Payload::PayloadWriter sizing(QString(), buildTime);
    const Payload::WriteError fits = sizing.checkFits(files);
    if (fits == Payload::WriteError::TooLarge)
        return QStringLiteral("The files of this project come to 2 GiB or more, more than a screen saver can "
                              "carry. Nothing was written.");
    if (fits == Payload::WriteError::TooManyFiles)
        return QStringLiteral("This project has more files than a screen saver can carry (%1). Nothing was written.")
            .arg(Payload::writeErrorText(fits));
    return {};
}

// A temporary file beside the final saver; it goes away unless renamed.
std::unique_ptr<QTemporaryFile> partFileFor(const QString &saverPath)
{
    // The part file takes a hidden name beside the saver, e.g. "/x/.Show.scr.AbC123", so the final
    // rename stays within one folder. It is opened once to create it and closed again. Only its
    // name is used afterwards, and QTemporaryFile removes it on destruction until autoremove is
    // turned off.
    auto file = std::make_unique<QTemporaryFile>(folderOf(saverPath) + QStringLiteral("/.")
                                                 + QFileInfo(saverPath).fileName() + QStringLiteral(".XXXXXX"));
    if (!file->open())
        return nullptr;
    file->close();
    return file;
}

} // namespace

std::unique_ptr<QTemporaryFile> SaverBuild::startPartFile(BuildResult &result)
{
    auto part = partFileFor(result.saverPath);
    if (!part) {
        result.error = saverNotWritten(result.saverPath);
        return nullptr;
    }
    if (!writeStub(part->fileName(), &result.error))
        return nullptr;
    // Two progress steps: one for the stub written, one for the icon handled.
    step();

    // No icon, or the default icon text, keeps the stub's own icon. A failed patch becomes a
    // warning rather than an error, and the build goes on.
    if (!m_request.icon.isEmpty() && m_request.icon != DefaultIconText) {
        const QString problem = PatchIcon(part->fileName(), m_request.icon);
        if (!problem.isEmpty())
            result.warning = problem + QStringLiteral(" The screen saver keeps its own icon.");
    }
    step();
    return part;
}

bool SaverBuild::placePartFile(QTemporaryFile &part, BuildResult &result)
{
    // The part file is marked executable before the rename, so the saver is runnable from the
    // moment it appears under its name.
    QFile::setPermissions(part.fileName(), kExecutable);
    // Data first, then the rename, then the folder that records the rename.
    if (!platform::syncFile(part.fileName()) || !renameOver(part.fileName(), result.saverPath)) {
        result.error = saverNotWritten(result.saverPath);
        return false;
    }
    // After the rename the part's temporary name no longer exists, so autoremove is turned off.
    // When the sync or the rename fails, autoremove stays on and the part file goes when its owner
    // does.
    part.setAutoRemove(false);
    // Best effort: some file systems cannot flush a folder; the saver is whole either way.
    platform::syncFolder(folderOf(result.saverPath));
    return true;
}

BuildResult SaverBuild::buildStandard()
{
    BuildResult result;
    m_value = 0;
    // A first maximum of 8 lets progress show before the files are counted; it is raised once
    // media and side files are known, e.g. 3 media and 2 side files give 13.
    setMaximum(8);
    if (!IsUsableTitle(m_request.title)) {
        result.error = untitledMessage();
        return result;
    }
    // Until the payload is written, the index holds only "1" and the build stamp.
    result.payloadIndex = {QStringLiteral("1"), Payload::buildStamp(m_request.buildTime)};

    // The test copy is removed and the project saved before anything is read, so the build reads
    // the saved file; a refused save ends the build.
    if (m_request.removeTestCopy)
        removeTestCopy(m_request.title);
    if (m_request.saveProject && !m_request.saveProject()) {
        result.error = projectNotSaved(m_request.projectPath);
        return result;
    }

    result.saverPath = m_request.outputPath.isEmpty() ? standardSaverPath(m_request.title) : m_request.outputPath;
    QDir().mkpath(folderOf(result.saverPath));

    // The work folder, with the config.dat copy inside it, is removed when work goes out of scope,
    // on every return.
    QTemporaryDir work(Share::GetTempFolderPath() + QStringLiteral("glimmora-build-XXXXXX"));
    const QString configDat = work.path() + QStringLiteral("/config.dat");
    // List mode: nothing is copied; side.sideFiles ends with the config.dat copy, which the
    // payload carries in place of the project.
    const SideFileCollection side = CollectSideFiles(m_request.projectPath, QString(), configDat,
                                                     Share::GetAppPath() + QStringLiteral("Stuff/Mask/"));
    if (!work.isValid() || !side.ok) {
        result.error = QStringLiteral("The project %1 cannot be read.").arg(quoted(m_request.projectPath));
        return result;
    }
    result.sideFiles = side.sideFiles;

    ini::IniFile doc;
    doc.load(m_request.projectPath);
    const int mediaCount = project::listCount(doc, QStringLiteral("Media"));
    setMaximum(mediaCount + static_cast<int>(side.sideFiles.size()) + 8);

    const QStringList files = payloadFiles(m_request.projectPath, side.sideFiles);
    if (const QString refusal = refusalFor(files, side, m_request.buildTime); !refusal.isEmpty()) {
        result.error = refusal;
        return result;
    }

    const auto part = startPartFile(result);
    if (!part)
        return result;
    const QString partPath = part->fileName();

    // Files are appended in payloadFiles order; an append error ends the build, and the part file
    // is removed with its QTemporaryFile.
    Payload::PayloadWriter writer(partPath, m_request.buildTime);
    for (const QString &file : files) {
        const Payload::WriteError error = writer.appendFile(file);
        if (error != Payload::WriteError::None) {
            result.error = QStringLiteral("Error file! %1 could not be added to the screen saver: %2.")
                               .arg(quoted(file), Payload::writeErrorText(error));
            return result;
        }
        step();
    }
    if (const Payload::WriteError error = writer.finish(); error != Payload::WriteError::None) {
        result.error = QStringLiteral("Error file! The index of %1 could not be written: %2.")
                           .arg(quoted(result.saverPath), Payload::writeErrorText(error));
        return result;
    }
    step();
    // config.dat is no longer needed once it is inside the part file.
    QFile::remove(configDat);
    step();

    if (!placePartFile(*part, result))
        return result;
    result.payloadIndex = writer.indexLines();
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The config.dat copy is reported under the project's own path, since the copy has been
        // removed.
        const QString source = files[i] == configDat ? m_request.projectPath : files[i];
        result.embedded.append({source, result.payloadIndex.value(2 + 2 * i),
                                result.payloadIndex.value(3 + 2 * i).toLongLong()});
    }
    result.ok = true;
    return result;
}

BuildResult SaverBuild::buildProjectable()
{
    BuildResult result;
    m_value = 0;
    // Seven steps: save, data folder, side files, config.dat removal, the two in startPartFile and
    // the trailer.
    setMaximum(7);
    if (!IsUsableTitle(m_request.title)) {
        result.error = untitledMessage();
        return result;
    }
    // The projectable index is just "0": the saver carries no files, which sit in the data folder
    // instead.
    result.payloadIndex = {QStringLiteral("0")};

    // With removeTestCopy set, the earlier projectable saver and its data folder are deleted
    // before the folder is made again.
    if (m_request.removeTestCopy)
        removeTestCopy(m_request.title);
    if (m_request.saveProject && !m_request.saveProject()) {
        result.error = projectNotSaved(m_request.projectPath);
        return result;
    }
    step();

    const QString folder = dataFolder(m_request.title);
    Share::MakeDir(folder);
    step();

    QTemporaryDir work(Share::GetTempFolderPath() + QStringLiteral("glimmora-build-XXXXXX"));
    const QString configDat = work.path() + QStringLiteral("/config.dat");
    // Copy mode: the side files and config.dat go into the data folder, and ok follows the
    // config.dat copy.
    const SideFileCollection side = CollectSideFiles(m_request.projectPath, folder, configDat,
                                                     Share::GetAppPath() + QStringLiteral("Stuff/Mask/"));
    if (!work.isValid() || !side.ok) {
        result.error = QStringLiteral("Error file! The project could not be copied to %1.")
                           .arg(quoted(folder + QStringLiteral("config.dat")));
        return result;
    }
    step();
    QFile::remove(configDat);
    step();

    result.saverPath = projectableSaverPath(m_request.title);
    const auto part = startPartFile(result);
    if (!part)
        return result;
    const QString partPath = part->fileName();

    // Only a trailer follows the stub and the icon.
    if (const Payload::WriteError error = Payload::writeProjectableTrailer(partPath); error != Payload::WriteError::None) {
        result.error = QStringLiteral("Error file! The index of %1 could not be written: %2.")
                           .arg(quoted(result.saverPath), Payload::writeErrorText(error));
        return result;
    }
    step();

    if (!placePartFile(*part, result))
        return result;
    result.ok = true;
    return result;
}

} // namespace builder
