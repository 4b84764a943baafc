// zvload: load and malformed-request tester for zelvane-server, for loopback servers only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "load.h"

namespace {

// Reads the command line, picks the load run or the malformed run, and turns the run's error count
// into an exit status. Each number passes a range check as it is read, and the host must get
// through LoopbackTarget before either run starts. Bad arguments print the usage on stderr and end
// with 2; a refused host also ends with 2, but with its own message.
void Usage() {
    std::fprintf(stderr,
                 "usage: zvload [--host ADDR] --port N [--clients N] [--seconds S] [--seed K]\n"
                 "       zvload --malformed [--host ADDR] --port N [--seconds S] [--seed K] [--db-file PATH]\n"
                 "  --host      a loopback address: 127.0.0.0/8, ::1 or localhost (default 127.0.0.1)\n"
                 "  --clients   simulated players, one account each, made at the start (default 200)\n"
                 "  --seconds   how long to run (default 60)\n"
                 "  --seed      for the players' choices and the malformed requests (default 1)\n"
                 "  --db-file   the server's zelvane.db: its tables must be the same after the malformed run\n"
                 "exit status: 0 when every answer was right, 1 on any error, 2 on bad arguments\n");
}

// Accepts only text that strtol reads to its end: "3x" stops at the x, and "" fails the first
// test. "70000" for a port is read whole but fails the upper bound. `out` is overwritten even on
// failure, so the caller must stop on false.
bool Number(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *text && !*end && out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", db_file;
    long port = 0, clients = 200, seconds = 60, seed = 1;
    bool malformed = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--malformed") {
            malformed = true;
            continue;
        }
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        // Moves i past the value, so "--clients --malformed" is a bad number and not two options.
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--host") host = value;
        else if (arg == "--db-file") db_file = value;
        else if (arg == "--port") ok = Number(value, 1, 65535, port);
        else if (arg == "--clients") ok = Number(value, 1, 5000, clients);
        else if (arg == "--seconds") ok = Number(value, 1, 86400, seconds);
        else if (arg == "--seed") ok = Number(value, 0, 2147483647, seed);
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "zvload: bad argument %s %s\n", arg.c_str(), value);
            Usage();
            return 2;
        }
    }
    // Number refuses 0 for --port, so 0 here means the option was not given.
    if (port == 0) {
        Usage();
        return 2;
    }
    auto target = zvload::LoopbackTarget(host, static_cast<int>(port));
    if (!target) {
        std::fprintf(stderr,
                     "zvload: refusing %s: only a server on this machine's loopback (127.0.0.0/8, ::1, localhost) "
                     "may be loaded\n",
                     host.c_str());
        return 2;
    }
    int errors;
    if (malformed) {
        zvload::MalformedOptions options;
        options.seconds = static_cast<int>(seconds);
        options.seed = static_cast<std::uint64_t>(seed);
        options.db_file = db_file;
        errors = zvload::RunMalformed(*target, options);
    } else {
        zvload::LoadOptions options;
        options.clients = static_cast<int>(clients);
        options.seconds = static_cast<int>(seconds);
        options.seed = static_cast<std::uint64_t>(seed);
        errors = zvload::RunLoad(*target, options);
    }
    // A POSIX parent sees only the low 8 bits of an exit status, so returning the count itself
    // would make 256 errors look like success.
    return errors == 0 ? 0 : 1;
}
