// zelvane-server: the game's online service (accounts, rooms, update notes, news, boards) on one port.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "http.h"

namespace {

// Starts the server from its command line and keeps it running until it is told to stop. Parse
// fills an Arguments; main opens the storage it selects, builds the game server on that, mounts
// the routes and then blocks while listening. The signal handler reaches the server through
// g_server, which is therefore set before the handlers are installed. The exit code is 2 for a bad
// command line and 1 when start-up fails.
struct Arguments {
    std::string data_dir, bind = "127.0.0.1", db;
    int port = 8080;
};

void Usage() {
    std::fprintf(stderr, "usage: zelvane-server --data DIR [--port N] [--bind ADDR] [--db CONNSTRING]\n"
                         "  --port   TCP port (default 8080)\n"
                         "  --bind   address to listen on (default 127.0.0.1)\n"
                         "  --db     \"postgresql://...\" to share one PostgreSQL database between processes;\n"
                         "           default: the SQLite file zelvane.db in the data folder\n");
}

bool Parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Each option takes a value, so a flag standing last without one fails. A repeated option
        // keeps its last value.
        if (i + 1 >= argc) return false;
        std::string value = argv[++i];
        if (arg == "--data") {
            args.data_dir = value;
        } else if (arg == "--bind") {
            args.bind = value;
        } else if (arg == "--db") {
            args.db = value;
        } else if (arg == "--port") {
            char* end = nullptr;
            long port = std::strtol(value.c_str(), &end, 10);
            // *end catches trailing text such as "80x"; an empty value reads as 0 and fails the
            // range.
            if (*end || port < 1 || port > 65535) return false;
            args.port = static_cast<int>(port);
        } else {
            return false;
        }
    }
    // The folder is required even with --db, since main creates it and passes it on either way.
    return !args.data_dir.empty();
}

httplib::Server* g_server = nullptr;

void Stop(int) {
    if (g_server) g_server->stop();
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!Parse(argc, argv, args)) {
        Usage();
        return 2;
    }
    try {
        // Must come before the storage is opened, as the SQLite file lies in this folder. A folder
        // that already exists is no error.
        std::filesystem::create_directories(args.data_dir);
        std::unique_ptr<zvs::Storage> storage =
            args.db.empty() ? zvs::OpenSqliteStorage((std::filesystem::path(args.data_dir) / "zelvane.db").string())
                            : zvs::OpenPostgresStorage(args.db);
        zvs::ServerOptions options;
        options.data_dir = args.data_dir;
        // Locals are destroyed in reverse order, so http goes before the game its routes refer to,
        // and game before its storage.
        zvs::GameServer game(*storage, options);
        httplib::Server http;
        zvs::MountRoutes(http, game);
        g_server = &http;
        std::signal(SIGINT, Stop);
        std::signal(SIGTERM, Stop);
        std::printf("zelvane-server: listening on %s:%d, data in %s\n", args.bind.c_str(), args.port,
                    args.data_dir.c_str());
        std::fflush(stdout);
        if (zvs::BindPort(http, args.bind, args.port) < 0 || !http.listen_after_bind()) {
            std::fprintf(stderr, "zelvane-server: cannot listen on %s:%d\n", args.bind.c_str(), args.port);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zelvane-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
