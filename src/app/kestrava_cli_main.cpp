#include "app/CommandLine.h"
#include "app/ProgramHeap.h"

#include <iostream>

int main(int argc, char** argv)
{
    kestrava::keepFreedHeapMemory();
    return kestrava::runCommandLine(argc, argv, std::cout, std::cerr);
}
