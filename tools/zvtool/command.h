// The subcommands of zvtool: each takes its own arguments and writes its answer and its complaints
// to the given streams; main.cpp only picks one from the table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zvtool {

constexpr int kOk = 0;
constexpr int kFailed = 1;   // the command ran and the answer is "no" (a file that cannot be read)
constexpr int kUsage = 2;    // the command line was wrong

struct Options {
    std::string dataFolder;  // --data FOLDER (kept for the commands that will read the game's tables)
};

struct Command {
    const char* name;
    const char* arguments;   // shown in the usage text
    const char* summary;
    int (*run)(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);
};

// Every subcommand, in the order the usage text lists them.
const std::vector<Command>& Commands();

// Runs a whole command line (without the program name). Usage errors print the usage to `err`.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvtool
