/*
 * Builds a self-extracting installer for a screen saver with makeself. BuildInstaller checks every
 * input, then stages the payload in a temporary folder: the saver, licence, icon, extra files,
 * optional wizard pictures, a key=value manifest, and the setup script, which is also written as
 * uninstall.sh. It runs makeself there, copies the result into the output folder under a temporary
 * name and renames it into place. DesktopSlug, InstallerLabel and ManifestText derive the text
 * pieces. Every failure returns a BuildResult with a reason, and the temporary folder goes when
 * BuildInstaller returns.
 */
#include "InstallerArchive.h"

#include "ChildProcesses.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

namespace installer {

namespace {

// The archive header keeps the licence text in a shell variable; a few hundred
// KiB is far more than any licence and keeps the header readable by every shell.
constexpr qint64 kMaxLicenseBytes = 256 * 1024;
// makeself compresses a saver of some tens of MiB in seconds; this bound only
// stops a build that hangs.
constexpr int kMakeselfTimeoutMs = 10 * 60 * 1000;

// A manifest value on one line: control characters become blanks.
QString oneLine(const QString &value)
{
    // CR and LF are among the characters replaced, so a value cannot start a new manifest line.
    // For example, "a\nb" becomes "a b".
    QString v = value;
    for (QChar &c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return v;
}

QString iconExtension(const QString &path)
{
    // A suffix is kept only if it is 1 to 5 lowercase ASCII letters or digits; anything else falls
    // back to "ico". For example, "Logo.PNG" gives "png", and "x.ic-o" or a name without a suffix
    // gives "ico".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty() || suffix.size() > 5)
        return QStringLiteral("ico");
    for (QChar c : suffix)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return QStringLiteral("ico");
    return suffix;
}

// A failed result: no installer path, only the reason.
BuildResult failure(const QString &why) { return BuildResult{false, QString(), why}; }

bool copyFile(const QString &from, const QString &to, QFileDevice::Permissions permissions)
{
    // QFile::copy does not overwrite an existing file, so any stale copy is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    return QFile::setPermissions(to, permissions);
}

// kReadable is rw-r--r--, and kRunnable adds execute for all, giving rwxr-xr-x.
constexpr QFileDevice::Permissions kReadable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                             | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kRunnable = kReadable | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                             | QFileDevice::ExeOther;

bool regularFile(const QString &path)
{
    const QFileInfo info(path);
    // A directory, a missing file or an unreadable file all count as absent.
    return info.exists() && info.isFile() && info.isReadable();
}

} // namespace

QString DesktopSlug(const QString &title)
{
    // Lowercase ASCII letters and digits are kept, and each run of other characters becomes one
    // dash. For example, "My Saver!" gives "my-saver".
    QString slug;
    bool lost = false;
    for (QChar c : title.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            slug += c;
        } else {
            // A non-ASCII character cannot appear in the slug, so its loss is recorded for the
            // hash suffix below.
            if (c.unicode() > 0x7F)
                lost = true;
            if (!slug.isEmpty() && !slug.endsWith(u'-'))
                slug += u'-';
        }
    }
    while (slug.endsWith(u'-'))
        slug.chop(1);
    // The slug is cut to 40 characters with trailing dashes trimmed. A hash suffix then adds at
    // most 9 more, so the result is at most 49 characters.
    if (slug.size() > 40) {
        slug = slug.left(40);
        lost = true;
        while (slug.endsWith(u'-'))
            slug.chop(1);
    }
    // When characters were dropped or nothing was left, "-" and the first 8 hex digits of the
    // title's SHA-1 are added. This keeps different titles with the same visible slug apart. An
    // empty slug becomes just the 8 digits.
    if (lost || slug.isEmpty()) {
        const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
        slug += (slug.isEmpty() ? QString() : QStringLiteral("-")) + QString::fromLatin1(hash);
    }
    return slug;
}

QString InstallerLabel(const InstallerDescription &d)
{
    QString label;
    for (QChar c : d.versionText) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'"' || c == u'$' || c == u'`' || c == u'\\' || c == u'%')
            continue;
        label += c;
    }
    label = label.trimmed();
    // A version text that is empty after trimming gives the fixed label "Screen saver".
    return label.isEmpty() ? QStringLiteral("Screen saver") : label;
}

QByteArray ManifestText(const InstallerDescription &d, const StagedFiles &staged)
{
    QString text;
    auto add = [&](const char *key, const QString &value) {
        text += QString::fromLatin1(key) + u'=' + oneLine(value) + u'\n';
    };
    const QString installName = d.installName;
    add("format", QStringLiteral("1"));
    // The last 4 characters are cut off, so "Stars.scr" gives the title "Stars".
    add("title", installName.left(installName.size() - 4)); // without ".scr"
    add("name", d.appName);
    add("version", d.versionText);
    add("publisher", d.publisher);
    add("url", d.publisherUrl);
    add("saver", staged.saver);
    add("install_name", installName);
    add("slug", DesktopSlug(d.appName));
    // The license and icon keys appear only when those files were staged. Menu entries follow in
    // order, one line each, and the three flags are always written as 1 or 0.
    if (!staged.license.isEmpty())
        add("license", staged.license);
    if (!staged.icon.isEmpty())
        add("icon", staged.icon);
    for (const MenuEntry &e : d.menuEntries)
        add(e.uninstaller ? "uninstall_menu" : "menu", e.name);
    if (d.desktopShortcut)
        add("desktop_name", d.desktopShortcutName);
    add("desktop_default", d.desktopShortcutDefault ? QStringLiteral("1") : QStringLiteral("0"));
    add("select_saver", d.selectSaver ? QStringLiteral("1") : QStringLiteral("0"));
    add("offer_settings", d.offerSettings ? QStringLiteral("1") : QStringLiteral("0"));
    // These are the names as staged under files/, after renaming for duplicates.
    for (const QString &f : staged.extraFiles)
        add("file", f);
    return text.toUtf8();
}

QByteArray SetupScript()
{
    // The script is built into the program as a Qt resource. An empty result makes BuildInstaller
    // fail before anything is staged.
    QFile f(QStringLiteral(":/installer/setup.sh"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

BuildResult BuildInstaller(const InstallerDescription &d, const QString &scriptDir, const QString &makeselfProgram)
{
    // A program given by the caller wins; otherwise makeself is looked up on PATH.
    const QString makeself = makeselfProgram.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("makeself"))
                                                       : makeselfProgram;
    if (makeself.isEmpty() || !QFileInfo(makeself).isExecutable())
        return failure(QStringLiteral("makeself is not installed (Debian package \"makeself\")"));

    if (!regularFile(d.saverSource))
        return failure(QStringLiteral("the saver %1 does not exist or cannot be read").arg(d.saverSource));
    if (!d.licenseFile.isEmpty() && !regularFile(d.licenseFile))
        return failure(QStringLiteral("the licence file %1 does not exist or cannot be read").arg(d.licenseFile));
    if (!d.iconFile.isEmpty() && !regularFile(d.iconFile))
        return failure(QStringLiteral("the icon file %1 does not exist or cannot be read").arg(d.iconFile));
    for (const QString &f : d.extraFiles)
        if (!regularFile(f))
            return failure(QStringLiteral("the file %1 does not exist or cannot be read").arg(f));

    const QByteArray setup = SetupScript();
    if (setup.isEmpty())
        return failure(QStringLiteral("the setup script is missing from this program"));

    // The folder and everything staged in it are removed when work goes out of scope, on failure
    // and on success alike.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/mkinstaller-XXXXXX"));
    if (!work.isValid())
        return failure(QStringLiteral("cannot create a temporary folder in %1").arg(QDir::tempPath()));
    const QString payload = work.filePath(QStringLiteral("payload"));
    // Payload layout: extra files go under files/, and wizard pictures go under images/.
    if (!QDir().mkpath(payload + QStringLiteral("/files")) || !QDir().mkpath(payload + QStringLiteral("/images")))
        return failure(QStringLiteral("cannot create the staging folder in %1").arg(work.path()));

    StagedFiles staged;
    if (!copyFile(d.saverSource, payload + u'/' + staged.saver, kRunnable))
        return failure(QStringLiteral("cannot copy the saver %1").arg(d.saverSource));

    QString licenseForArchive;
    if (!d.licenseFile.isEmpty()) {
        QFile in(d.licenseFile);
        // The size is read from the path before opening, so an oversized licence fails without
        // being read.
        if (in.size() > kMaxLicenseBytes)
            return failure(QStringLiteral("the licence file %1 is larger than %2 KiB")
                               .arg(d.licenseFile)
                               .arg(kMaxLicenseBytes / 1024));
        if (!in.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("cannot read the licence file %1").arg(d.licenseFile));
        // Shown in a terminal that expects UTF-8; licences written on Windows often are not.
        QByteArray text = DecodeScriptText(in.read(kMaxLicenseBytes)).toUtf8();
        // CRLF line ends become LF.
        text.replace("\r\n", "\n");
        staged.license = QStringLiteral("license.txt");
        licenseForArchive = work.filePath(QStringLiteral("license.txt"));
        // The text is written twice: into the payload for the setup script, and beside it in the
        // work folder for makeself's --license option.
        QFile out(payload + u'/' + staged.license), copy(licenseForArchive);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !copy.open(QIODevice::WriteOnly)
            || copy.write(text) != text.size())
            return failure(QStringLiteral("cannot write into the staging folder %1").arg(work.path()));
    }
    if (!d.iconFile.isEmpty()) {
        staged.icon = QStringLiteral("icon.") + iconExtension(d.iconFile);
        if (!copyFile(d.iconFile, payload + u'/' + staged.icon, kReadable))
            return failure(QStringLiteral("cannot copy the icon %1").arg(d.iconFile));
    }
    for (const QString &f : d.extraFiles) {
        QString name = SafeFileName(QFileInfo(f).fileName(), QStringLiteral("file"));
        // A clashing name gets a number in front, starting at 2. For example, two files named
        // readme.txt are staged as readme.txt and 2-readme.txt, and a third as 3-readme.txt.
        for (int n = 2; staged.extraFiles.contains(name); ++n)
            name = QString::number(n) + u'-' + SafeFileName(QFileInfo(f).fileName(), QStringLiteral("file"));
        if (!copyFile(f, payload + QStringLiteral("/files/") + name, kReadable))
            return failure(QStringLiteral("cannot copy %1").arg(f));
        staged.extraFiles << name;
    }
    // The wizard pictures lie beside the script when the maker provides them.
    const QList<QPair<QString, QString>> pictures{{QStringLiteral("WizModernImage.bmp"), QStringLiteral("large.bmp")},
                                                  {QStringLiteral("WizModernSmallImage.bmp"), QStringLiteral("small.bmp")}};
    // The pictures are optional: a missing picture is skipped, and a failed copy does not stop the
    // build.
    for (const auto &[from, to] : pictures) {
        const QString source = QDir(scriptDir).filePath(from);
        if (regularFile(source))
            copyFile(source, payload + QStringLiteral("/images/") + to, kReadable);
    }

    const QByteArray manifest = ManifestText(d, staged);
    // The same setup bytes become both setup.sh and uninstall.sh, each with the executable bits.
    for (const auto &[name, bytes, permissions] :
         {std::tuple{QStringLiteral("manifest"), manifest, kReadable}, std::tuple{QStringLiteral("setup.sh"), setup, kRunnable},
          std::tuple{QStringLiteral("uninstall.sh"), setup, kRunnable}}) {
        QFile out(payload + u'/' + name);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return failure(QStringLiteral("cannot write into the staging folder %1").arg(work.path()));
        out.close();
        QFile::setPermissions(out.fileName(), permissions);
    }

    // makeself writes into our temporary folder under a plain name; the
    // finished file is then moved to its place, so an unusual output path
    // never passes through makeself's own shell code.
    const QString built = work.filePath(QStringLiteral("installer.run"));
    // These makeself options are given before the positional arguments, followed by --license when
    // a licence was staged.
    QStringList arguments{QStringLiteral("--quiet"), QStringLiteral("--keep-umask"), QStringLiteral("--sha256")};
    if (!licenseForArchive.isEmpty())
        arguments << QStringLiteral("--license") << licenseForArchive;
    // Positional order for makeself: the folder to pack, the file to write, the label, and the
    // command run after extraction.
    arguments << payload << built << InstallerLabel(d) << QStringLiteral("./setup.sh");
    // makeself runs with the work folder as its current directory, bounded by the timeout.
    const platform::ProgramRun run = platform::runProgram(makeself, arguments, kMakeselfTimeoutMs, {}, work.path());
    if (!run.started)
        return failure(QStringLiteral("cannot start %1").arg(makeself));
    if (run.timedOut)
        return failure(QStringLiteral("makeself did not finish within %1 minutes").arg(kMakeselfTimeoutMs / 60000));
    if (run.crashed || run.exitCode != 0 || !QFileInfo(built).isFile()) {
        // Error output is preferred, with standard output used when it is blank. Only its last
        // non-empty line goes into the message, for example "makeself failed (exit code 1): <last
        // line>".
        const QByteArray text = run.errors.trimmed().isEmpty() ? run.output : run.errors;
        const QStringList said = QString::fromLocal8Bit(text).split(u'\n', Qt::SkipEmptyParts);
        return failure(QStringLiteral("makeself failed (exit code %1)%2")
                           .arg(run.exitCode)
                           .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said.last().trimmed()));
    }

    if (!QDir().mkpath(d.outputDir))
        return failure(QStringLiteral("cannot create the output folder %1").arg(d.outputDir));
    const QString target = d.installerPath();
    // The temporary file lies in the output folder itself, so the final rename stays on one file
    // system. If the copy fails, auto-removal deletes the partial file.
    QTemporaryFile part(QDir(d.outputDir).filePath(QStringLiteral(".mkinstaller-XXXXXX")));
    part.setAutoRemove(true);
    QFile in(built);
    if (!part.open() || !in.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot write into the output folder %1").arg(d.outputDir));
    while (!in.atEnd()) {
        // The copy runs in 1 MiB pieces. An empty read before the end counts as a failure.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || part.write(chunk) != chunk.size())
            return failure(QStringLiteral("cannot write the installer into %1 (disk full?)").arg(d.outputDir));
    }
    if (!part.flush())
        return failure(QStringLiteral("cannot write the installer into %1").arg(d.outputDir));
    // The executable bits are set before the rename, so the installer is runnable as soon as it
    // appears under its name.
    part.setPermissions(kRunnable);
    // On POSIX, rename replaces an existing installer at target in one step.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return failure(QStringLiteral("cannot write the installer %1").arg(target));
    // The file now lives at target, so auto-removal is turned off for the temporary object.
    part.setAutoRemove(false);
    return BuildResult{true, target, QString()};
}

} // namespace installer
