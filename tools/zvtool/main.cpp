// zvtool: the developers' command-line helper, run from the game folder ("zvtool model Models\Ship.mqo").
#include <iostream>

#include "command.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zvtool::Run(args, std::cout, std::cerr);
}
