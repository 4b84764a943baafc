// The two runs of zvload: many game clients at once, and malformed requests to every script.
#pragma once

#include <cstdint>
#include <string>

#include "wire.h"

namespace zvload {

struct LoadOptions {
    int clients = 200;
    int seconds = 60;
    std::uint64_t seed = 1;
};

// Sets up one account per client, runs them all for the given time and prints the figures.
// Returns the number of errors (setup failures included).
int RunLoad(const Target& target, const LoadOptions& options);

struct MalformedOptions {
    int seconds = 60;
    std::uint64_t seed = 1;
    std::string db_file;  // the server's SQLite file, compared table by table before and after
};

// Sends malformed requests in bursts, each followed by a normal request; returns the number of faults.
int RunMalformed(const Target& target, const MalformedOptions& options);

}  // namespace zvload
