// One run of the game: windowed or headless, with the optional autoplay driver and reports.
#pragma once

#include "options.h"

namespace holdrace {

/// Runs the game as the options say and returns the process exit code.
int RunGame(const Options& options, const char* argv0);

/// main() of the executable: parses the command line and runs.
int Main(int argc, char** argv);

}  // namespace holdrace
