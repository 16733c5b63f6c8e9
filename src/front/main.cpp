/*
 * Hands the command line to engineMain and returns 0 afterwards.
 */
#include "front/engine_main.h"

int main(int argc, char** argv) {
    varno::engineMain(argc, argv);
    return 0;
}
