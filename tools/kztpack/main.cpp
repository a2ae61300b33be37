// kztpack OUT.pack FILE...
// Packs the files, in the order given, into a setup-tool pack.
#include "KztPackWriter.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kztpack OUT.pack FILE...\n");
        return 2;
    }
    QString failed;
    const KztPack::WriteError error = KztPack::writePack(args.first(), args.mid(1), &failed);
    if (error != KztPack::WriteError::None) {
        std::fprintf(stderr, "kztpack: %s: %s\n", qPrintable(failed),
                     qPrintable(KztPack::writeErrorText(error)));
        return 1;
    }
    return 0;
}
