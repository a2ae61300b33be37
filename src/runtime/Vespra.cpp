#include "Vespra.h"

#include "ControlUnit.h"
#include "HostWindow.h"
#include "MainUnit.h"
#include "Startup.h"
#include "TaskbarHint.h"
#include "UnitPreviewWindow.h"
#include "VideoView.h"

#include "IconSlot.h"

#include <QApplication>
#include <QIcon>
#include <QFileInfo>

#include <memory>

namespace vespra {

int RunVespra(int argc, char **argv)
{
    // The raw arguments: QApplication takes out the ones it knows.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CmdParam = arguments.value(0).toLower();

    // Before anything of Qt Multimedia (the player's sound included): videos
    // decode through FFmpeg, which needs no GStreamer plug-ins.
    TVideoView::UseBundledMediaBackend();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    // The icon the maker wrote into this saver's icon slot names every window.
    if (const QIcon icon = SlotWindowIcon(); !icon.isNull())
        QApplication::setWindowIcon(icon);
    InstallTerminationHandler();
    // A saver never shows a taskbar button, whatever window it opens.
    InstallSkipTaskbarHints();

    // A saver that cannot unpack itself ends as quietly as it can: there is
    // nobody to tell, a screen saver runs unattended.
    if (!LocateWorkDir(QCoreApplication::applicationFilePath())
        || !ExtractPayload(WorkDir, QCoreApplication::applicationFilePath()))
        return 1;
    const QString config = WorkDir + QStringLiteral("config.dat");
    if (!QFileInfo::exists(config))
        return 1;
    RelocateConfig(config);

    const std::optional<quint64> host = HostWindowId(arguments, qEnvironmentVariable("XSCREENSAVER_WINDOW"));

    switch (ChooseForm(CmdParam)) {
    case FormKind::Control: {
        auto form = std::make_unique<TFrmControl>();
        form->show();
        return app.exec();
    }
    case FormKind::Preview: {
        // Without a host window there is nothing to draw into.
        if (!host)
            return 1;
        auto form = std::make_unique<TFrmPreviewWindow>();
        // Parented before it is first mapped, so no top-level window ever flashes up.
        HostFollower follower(form.get(), *host);
        if (!follower.embed())
            return 1;
        form->show();
        return app.exec();
    }
    case FormKind::Show:
        break;
    }

    auto form = std::make_unique<TFrmMain>(host.has_value());
    std::unique_ptr<HostFollower> follower;
    if (host) {
        follower = std::make_unique<HostFollower>(form.get(), *host);
        if (!follower->embed())
            return 1;
    }
    form->ShowShow();
    return app.exec();
}

} // namespace vespra
