#include "Shell.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(Shell, TargetsBecomeUrls)
{
    const struct {
        const char *target;
        const char *url;
    } cases[] = {
        {"/tmp/a b.txt", "file:///tmp/a%20b.txt"},
        {"/tmp/x/../y.swf", "file:///tmp/y.swf"},
        {"http://example.com/a?b=1", "http://example.com/a?b=1"},
        {"https://example.com/", "https://example.com/"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"www.example.com", "http://www.example.com"},
        {"  http://example.com  ", "http://example.com"},
    };
    for (const auto &c : cases) {
        // Names the failing target in the output, since one loop runs every case.
        SCOPED_TRACE(c.target);
        EXPECT_EQ(platform::targetToUrl(QString::fromUtf8(c.target)).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.url));
    }
    // A relative target resolves against the current working folder, not the program's folder.
    EXPECT_EQ(platform::targetToUrl(QStringLiteral("help/index.html")),
              QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/help/index.html")));
    EXPECT_TRUE(platform::targetToUrl(QString()).isEmpty());
}

TEST(Shell, InterceptorSeesOpenAndSelectRequests)
{
    std::vector<std::pair<QUrl, bool>> seen;
    platform::setShellInterceptor([&](const QUrl &url, bool select) { seen.emplace_back(url, select); });
    // A plain open reaches the interceptor with select false.
    EXPECT_TRUE(platform::shellOpen(QStringLiteral("mailto:a@b.c")));
    // The file-manager request passes the file itself as a local URL with select true.
    EXPECT_TRUE(platform::showInFileManager(QStringLiteral("/tmp/some folder/saver.scr")));
    // An empty target fails and never reaches the interceptor, which is why only two requests are
    // recorded.
    EXPECT_FALSE(platform::shellOpen(QString()));
    platform::setShellInterceptor({});

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, QUrl(QStringLiteral("mailto:a@b.c")));
    EXPECT_FALSE(seen[0].second);
    EXPECT_EQ(seen[1].first, QUrl::fromLocalFile(QStringLiteral("/tmp/some folder/saver.scr")));
    EXPECT_TRUE(seen[1].second);
}
