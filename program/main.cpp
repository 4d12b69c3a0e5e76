/*
 * Passes the command line and the sorted built-ins to app::run, whose result becomes the exit
 * status.
 */
#include "app/application.h"
#include "program/builtin_registry.h"

int main(int argc, char** argv) { return app::run(argc, argv, program::builtin_registry()); }
