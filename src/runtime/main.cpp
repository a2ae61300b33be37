// Vespra: the runtime every built screen saver is made of.
#include "Vespra.h"

int main(int argc, char **argv)
{
    return vespra::RunVespra(argc, argv);
}
