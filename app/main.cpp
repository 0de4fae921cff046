/*
 * Passes the command line to holdrace::Main, whose result becomes the exit code.
 */
#include "app.h"

int main(int argc, char** argv) {
    return holdrace::Main(argc, argv);
}
