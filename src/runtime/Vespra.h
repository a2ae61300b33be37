// The whole run of a saver: start-up, the one form the command line asks
// for, the message loop.
#pragma once

namespace vespra {

int RunVespra(int argc, char **argv);

} // namespace vespra
