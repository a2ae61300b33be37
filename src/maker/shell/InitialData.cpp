/*
 * Produces the files a fresh program-data folder starts with: a config.ini text built in memory,
 * icon-theme PNGs, and stock icons, skins, pictures, masks and sample texts rendered from built-in
 * artwork. Every writer goes through save or saveBytes. Both create the parent folder first and
 * add the path to a shared failure list instead of stopping, so one call writes as much as it can
 * and reports the rest.
 */
#include "InitialData.h"

#include "Artwork.h"
#include "IniFile.h"
#include "PageArt.h"
#include "PicShowList.h"
#include "ProjectFolder.h"
#include "StockArt.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace maker::initialdata {

namespace {

struct SampleText
{
    const char *name;
    const char *text;
};

// Each name becomes a file under Stuff/Res. The text uses CRLF line ends, and sampleText looks
// entries up by exact name.
const SampleText SampleTexts[] = {
    {"Welcome.txt", "Welcome!\r\nSit back and enjoy the show.\r\n"},
    {"Thanks.txt", "Thank you for choosing this screen saver.\r\nMove the mouse to come back.\r\n"},
};

// A quality of -1 leaves Qt's default. Only the JPEG writers below pass a value.
void save(const QImage &image, const QString &path, const char *format, QStringList &failed, int quality = -1)
{
    QDir().mkpath(QFileInfo(path).path());
    // A null image counts as a failure, so artwork that could not be produced shows up in the
    // returned list rather than as a missing file.
    if (image.isNull() || !image.save(path, format, quality))
        failed << path;
}

void saveBytes(const QByteArray &bytes, const QString &path, QStringList &failed)
{
    QDir().mkpath(QFileInfo(path).path());
    // A failed mkpath is not reported here; it surfaces when the write into the missing folder
    // fails.
    if (!ini::writeFileAtomic(path, bytes))
        failed << path;
}

void writeStuff(const QString &stuff, QStringList &failed)
{
    // Paths are built by appending to stuff, which must end in '/'. For example, a name "x"
    // becomes stuff + "Icons/x.ico".
    for (const QString &name : artwork::stockIconNames())
        save(artwork::stockIcon(name, 32).convertToFormat(QImage::Format_ARGB32),
             stuff + QStringLiteral("Icons/") + name + QStringLiteral(".ico"), "ICO", failed);
    for (const QString &name : stockart::formSkinNames())
        save(stockart::formSkin(name), stuff + QStringLiteral("FormPic/") + name + QStringLiteral(".bmp"), "BMP",
             failed);
    // Pictures are written as JPEG at quality 90, and masks below are first reduced to 8-bit grey
    // and written at quality 92.
    for (const QString &name : stockart::pictureNames())
        save(stockart::picture(name), stuff + QStringLiteral("Image/") + name + QStringLiteral(".jpg"), "JPG", failed,
             90);
    for (const QString &name : pageart::stockMaskNames())
        save(pageart::stockMask(name).convertToFormat(QImage::Format_Grayscale8),
             stuff + QStringLiteral("Mask/") + name + QStringLiteral(".jpg"), "JPG", failed, 92);
    for (const QString &name : sampleTextNames())
        saveBytes(sampleText(name).toUtf8(), stuff + QStringLiteral("Res/") + name, failed);
    save(artwork::appIcon(128), stuff + QStringLiteral("glimmora.png"), "PNG", failed);
}

} // namespace

QByteArray InitialConfig()
{
    ini::IniFile config = ini::IniFile::fromText(QStringLiteral("; Glimmora's own settings. Glimmora adds what is "
                                                                "missing here at start and never changes your values.\r\n\r\n"));
    config.setInt(QStringLiteral("Finished"), QStringLiteral("Number"), RecentListSize);
    const QStringList names = picshow::configValues();
    // Key k takes names[k - 1], so configValues must return at least ConfigKeyCount names.
    for (int k = 1; k <= picshow::ConfigKeyCount; ++k)
        config.setValue(picshow::ConfigSection, picshow::configKey(k), names[k - 1]);
    config.setValue(QStringLiteral("Control"), QStringLiteral("KrPanel"), DefaultAnimatedText);
    return config.toBytes();
}

QStringList sampleTextNames()
{
    QStringList names;
    for (const SampleText &t : SampleTexts)
        names << QLatin1String(t.name);
    return names;
}

QString sampleText(const QString &name)
{
    for (const SampleText &t : SampleTexts)
        if (name == QLatin1String(t.name))
            return QString::fromUtf8(t.text);
    // An unknown name yields an empty string rather than an error.
    return {};
}

QStringList WriteInitialData(const QString &folder)
{
    // cleanPath drops any trailing separator before one is added. So "/tmp/data" and "/tmp/data/"
    // both give the root "/tmp/data/".
    const QString root = QDir::cleanPath(folder) + u'/';
    QStringList failed;
    saveBytes(InitialConfig(), root + QStringLiteral("config.ini"), failed);
    writeStuff(root + QStringLiteral("Stuff/"), failed);
    saveBytes(HelpPageText(), root + QStringLiteral("Help.html"), failed);
    // The Help folder is created empty, and a failure to create it is not added to the returned
    // list.
    QDir().mkpath(root + QStringLiteral("Help"));
    return failed;
}

QStringList WriteThemeIcons(const QString &hicolorFolder)
{
    QStringList failed;
    const QString root = QDir::cleanPath(hicolorFolder) + u'/';
    for (int size : ThemeIconSizes) {
        // Both %1 markers take the same number, so size 48 gives "48x48/" below the theme root.
        const QString folder = root + QStringLiteral("%1x%1/").arg(size);
        save(artwork::appIcon(size), folder + QStringLiteral("apps/glimmora.png"), "PNG", failed);
        save(artwork::projectIcon(size), folder + QStringLiteral("mimetypes/application-x-qvpproject.png"), "PNG",
             failed);
    }
    return failed;
}

} // namespace maker::initialdata
