/*
 * Entry point of prisk3k-cli: passes argc and argv to prisk::cli::Main and returns its exit
 * status.
 */
#include "app/cli.hpp"

int main(int argc, char** argv) { return prisk::cli::Main(argc, argv); }
