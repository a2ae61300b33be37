// unpack_payload SAVER FOLDER: unpacks the saver's payload into FOLDER the way
// the saver does at start (vespra::ExtractPayload), and nothing else.
#include "Startup.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: unpack_payload SAVER FOLDER\n");
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[2]);
    if (!folder.endsWith(u'/'))
        folder += u'/'; // a working folder is named with its slash
    return vespra::ExtractPayload(folder, QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
