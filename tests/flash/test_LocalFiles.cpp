// Files a movie reads by name: only those beside it. The check and the read
// must be about the same file, even when the name is swapped for a link in
// between.
#include "LocalFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class BesideMovie : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeFile(folder + "/movie.swf", "FWS"));
        ASSERT_TRUE(writeFile(secret, "SECRET"));
    }
    QString movieUrl() const { return QUrl::fromLocalFile(folder + "/movie.swf").toString(); }

    QTemporaryDir dir;
    const QString folder = dir.path() + "/movies";
    const QString secret = dir.path() + "/secret.txt";
};

TEST_F(BesideMovie, ReadsFilesBesideTheMovieUpToTheCap)
{
    ASSERT_TRUE(writeFile(folder + "/pic.dat", "12345"));
    ASSERT_TRUE(QFile::link(secret, folder + "/link.dat"));
    const struct {
        const char *name;
        qint64 cap;
        bool read;
    } cases[] = {
        {"pic.dat", 5, true},
        {"pic.dat?x=1", 5, true},
        {"pic.dat", 4, false},
        {"link.dat", 100, false},
        {"../secret.txt", 100, false},
        {"missing.dat", 100, false},
    };
    for (const auto &c : cases) {
        QByteArray out;
        EXPECT_EQ(flash::readBesideMovie(movieUrl(), QString::fromLatin1(c.name), c.cap, out), c.read) << c.name;
        if (c.read)
            EXPECT_EQ(out, QByteArray("12345")) << c.name;
    }
}

// A second thread swaps the name between a plain file and a link to a file
// outside the folder as fast as it can. Whatever the timing, no read may
// return the outside file.
TEST_F(BesideMovie, ANameSwappedForALinkNeverReadsOutside)
{
    const QByteArray name = QFile::encodeName(folder + "/pic.dat");
    const QByteArray plain = QFile::encodeName(folder + "/.plain");
    const QByteArray link = QFile::encodeName(folder + "/.link");
    const QByteArray target = QFile::encodeName(secret);
    ASSERT_TRUE(writeFile(folder + "/pic.dat", "inside"));

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            if (writeFile(QFile::decodeName(plain), "inside"))
                std::rename(plain.constData(), name.constData());
            if (::symlink(target.constData(), link.constData()) == 0)
                std::rename(link.constData(), name.constData());
        }
    });
    int inside = 0, outside = 0;
    QElapsedTimer clock;
    clock.start();
    // A bound, not a speed test: enough rounds for the swap to land between
    // the check and the open many times over.
    for (int i = 0; i < 200000 && clock.elapsed() < 4000; ++i) {
        QByteArray out;
        if (flash::readBesideMovie(movieUrl(), QStringLiteral("pic.dat"), 100, out)) {
            inside += out == "inside";
            outside += out == "SECRET";
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
}

} // namespace
