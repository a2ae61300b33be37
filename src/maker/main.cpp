// Glimmora, the maker: turns Flash movies into screen savers.
#include "ErrorHandler.h"
#include "FlashCheck.h"
#include "builder/HeadlessBuild.h"
#include "MainUnit.h"
#include "VideoView.h"

#include <QStringList>

int main(int argc, char **argv)
{
    // "--build-scr PROJECT.qvp [--out FILE]" builds without any window.
    if (builder::IsHeadlessBuild(argc, argv))
        return builder::RunHeadlessBuild(argc, argv);

    // Before anything of Qt Multimedia: the video previews decode through FFmpeg.
    TVideoView::UseBundledMediaBackend();
    maker::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Glimmora"));
    maker::ReportEarlierFatalSignal();
    maker::InstallFatalSignalHandlers();

    if (!maker::FlashPlayerAvailable()) {
        maker::ReportMissingFlashPlayer();
        return 0;
    }

    maker::TFrmMain frmMain;
    frmMain.show();
    frmMain.FormShow(QApplication::arguments().mid(1));
    return app.exec();
}
