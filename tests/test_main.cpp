// Shared main() of the GoogleTest executables: a QApplication on the offscreen
// platform, so widget and painting code can run headless.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests that show their widgets on the test X display run there; without
    // one they run offscreen and skip what needs the display.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb")) {
        const QByteArray display = qgetenv("GLIMMORA_TEST_DISPLAY");
        if (display.isEmpty())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        else
            qputenv("DISPLAY", display);
    }
#ifdef GLIMMORA_SOURCE_DIR_DEFAULT
    if (qEnvironmentVariableIsEmpty("GLIMMORA_SOURCE_DIR"))
        qputenv("GLIMMORA_SOURCE_DIR", GLIMMORA_SOURCE_DIR_DEFAULT);
#endif
#ifdef GLIMMORA_BIN_DIR_DEFAULT
    if (qEnvironmentVariableIsEmpty("GLIMMORA_BIN_DIR"))
        qputenv("GLIMMORA_BIN_DIR", GLIMMORA_BIN_DIR_DEFAULT);
#endif
    // The media back end the programs choose (TVideoView::UseBundledMediaBackend):
    // Qt's default, GStreamer, crashes here on a player without its plug-ins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
