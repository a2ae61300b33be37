/*
 * Checks registering a file type with the desktop: quoting a program for a desktop entry's Exec
 * line, writing the MIME package and the desktop entry under XDG_DATA_HOME, and setting the
 * default application in mimeapps.list under XDG_CONFIG_HOME. Before each test, SetUp points both
 * variables into a fresh temporary folder, and TearDown unsets them. registerFileType is called
 * only after SetUp, so every path it computes lies in that folder.
 */
#include "FileTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty string, so its checks fail rather than crash.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class FileTypesTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (tmp.path() + "/config").toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }
    // The fields are the extension with its dot, in capitals, then the type id, the display name
    // and the program path; the last member is left empty.
    platform::FileTypeRegistration qvp(const QString &program) const
    {
        return {QStringLiteral(".QVP"), QStringLiteral("QVPProject"), QStringLiteral("Quorvex Glimmora"), program, {}};
    }
};

} // namespace

TEST(DesktopExec, QuotesEveryArgumentAndEscapesReservedCharacters)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"/usr/bin/glimmora", "\"/usr/bin/glimmora\""},
        {"/opt/a b/c", "\"/opt/a b/c\""},
        {"/x/$HOME/`id`", "\"/x/\\$HOME/\\`id\\`\""},
        {"/x/\"q\"", "\"/x/\\\"q\\\"\""},
        {"/x/a\\b", "\"/x/a\\\\b\""},
        {"/x/100%", "\"/x/100%%\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(platform::desktopExecQuote(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST_F(FileTypesTest, WritesFilesThatNameTheTypeAndTheProgram)
{
    // A program path with a backslash checks the two layers of escaping.
    ASSERT_TRUE(platform::registerFileType(qvp(QStringLiteral("/opt/g\\x/glimmora"))));
    // The package file is named after the type id in lower case.
    EXPECT_EQ(platform::mimePackagePath(QStringLiteral("QVPProject")),
              tmp.path() + "/data/mime/packages/glimmora-qvpproject.xml");
    const QString xml = readText(platform::mimePackagePath(QStringLiteral("QVPProject")));
    // The pattern is lower-cased, although the extension was given as ".QVP".
    EXPECT_TRUE(xml.contains(QStringLiteral("pattern=\"*.qvp\""))) << xml.toStdString();
    // The key file doubles the backslash that the Exec quoting already doubled.
    const QString desktop = readText(platform::desktopEntryPath(QStringLiteral("QVPProject")));
    // %f after the quoted program passes the file being opened as a single argument.
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=\"/opt/g\\\\\\\\x/glimmora\" %f\n"))) << desktop.toStdString();
}

TEST_F(FileTypesTest, DefaultEntryKeepsTheRestOfMimeappsList)
{
    QDir().mkpath(tmp.path() + "/config");
    {
        QFile f(tmp.path() + "/config/mimeapps.list");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                "[Default Applications]\nimage/png=eog.desktop;\napplication/x-qvpproject=old.desktop;\n\n"
                "[Removed Associations]\nimage/gif=x.desktop;\n");
    }
    ASSERT_TRUE(platform::registerFileType(qvp(QStringLiteral("/usr/bin/glimmora"))));
    // Only the type's own line in Default Applications is replaced; every other section and line
    // keeps its place, blank separators included.
    EXPECT_EQ(readText(tmp.path() + "/config/mimeapps.list"),
              QStringLiteral("[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                             "[Default Applications]\nimage/png=eog.desktop;\n"
                             "application/x-qvpproject=glimmora-qvpproject.desktop;\n\n"
                             "[Removed Associations]\nimage/gif=x.desktop;\n"));

    // A list without the section gets it appended.
    QFile::remove(tmp.path() + "/config/mimeapps.list");
    {
        QFile f(tmp.path() + "/config/mimeapps.list");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Added Associations]\ntext/plain=gedit.desktop;\n");
    }
    // Without a Default Applications section, one is appended after a blank line.
    ASSERT_TRUE(platform::registerFileType(qvp(QStringLiteral("/usr/bin/glimmora"))));
    EXPECT_EQ(readText(tmp.path() + "/config/mimeapps.list"),
              QStringLiteral("[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                             "[Default Applications]\napplication/x-qvpproject=glimmora-qvpproject.desktop;\n"));
}
