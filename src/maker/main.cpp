// Glimmora entry point.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Glimmora: the maker's window is not built yet.\n"
                "Available now in build/bin: vespra, swfrender, kztpack and the tests (./test.sh).\n");
    return 0;
}
