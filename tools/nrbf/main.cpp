/*
 * Hands the command line and standard streams to NrbfTool::Run, whose result becomes the exit
 * status.
 */
#include "nrbf/NrbfTool.h"

#include <iostream>

int main(int argc, char** argv) {
    return orvane::NrbfTool::Run(argc, argv, std::cout, std::cerr);
}
