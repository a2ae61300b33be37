// Shared main() of the GoogleTest executables: a QApplication on the offscreen
// platform, so widget and painting code can run headless.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef GLIMMORA_SOURCE_DIR_DEFAULT
    if (qEnvironmentVariableIsEmpty("GLIMMORA_SOURCE_DIR"))
        qputenv("GLIMMORA_SOURCE_DIR", GLIMMORA_SOURCE_DIR_DEFAULT);
#endif
#ifdef GLIMMORA_BIN_DIR_DEFAULT
    if (qEnvironmentVariableIsEmpty("GLIMMORA_BIN_DIR"))
        qputenv("GLIMMORA_BIN_DIR", GLIMMORA_BIN_DIR_DEFAULT);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
