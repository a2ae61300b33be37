// Vespra entry point. The start-up and the show are built on the runtime library.
#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::fprintf(stderr, "vespra: the screen-saver runtime is not built yet\n");
    return 1;
}
