/*
 * Passes the command line unchanged to engineMain; should that return, the process exits with
 * status 0.
 */
#include "front/front.h"

int main(int argc, char** argv) {
    varno::engineMain(argc, argv);
    return 0;
}
