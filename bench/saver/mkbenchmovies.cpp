// mkbenchmovies FOLDER: writes still.swf and stress.swf (see BenchMovies.h).
#include "BenchMovies.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkbenchmovies FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "mkbenchmovies: cannot make %s\n", argv[1]);
        return 1;
    }
    // Both movies are generated before the first file is written.
    for (const auto &[name, bytes] : {std::pair{"still.swf", benchmovies::stillMovie()},
                                      std::pair{"stress.swf", benchmovies::stressMovie()}}) {
        QFile f(dir.filePath(QLatin1String(name)));
        // A short write counts as failure. A file written before the failure is left in place.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "mkbenchmovies: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    return 0;
}
