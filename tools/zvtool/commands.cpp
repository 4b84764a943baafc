// The table of zvtool's subcommands and the command-line reading shared by all of them.
#include <cstddef>

#include "command.h"
#include "addmodels_command.h"
#include "build_ship_command.h"
#include "items_command.h"
#include "model_command.h"
#include "net_files_command.h"
#include "save_command.h"
#include "quests_command.h"
#include "script_command.h"
#include "scene_command.h"
#include "sea_command.h"
#include "ship_command.h"
#include "tables_command.h"

namespace zvtool {
namespace {

// The command list is printed from Commands(), so a new table entry appears here without a further
// edit. Each command takes two lines: name and arguments first, then the summary indented below,
// as in "  scene FILE". Everything goes to `err`, which keeps `out` free for a command's JSON.
void Usage(std::ostream& err) {
    err << "usage: zvtool [--data FOLDER] COMMAND [ARGUMENTS]\n"
           "run from the game folder; paths are game paths or plain relative paths\n"
           "commands:\n";
    for (const Command& c : Commands()) err << "  " << c.name << ' ' << c.arguments << "\n      " << c.summary << '\n';
}

}  // namespace

const std::vector<Command>& Commands() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for Usage and Run alike. The entries are filled by position in the order of Command's
    // fields: name, arguments, summary, function.
    static const std::vector<Command> commands = {
        {"model", "FILE", "load a model (.mqo and its .anim) and print what it holds as JSON", RunModel},
        {"tables", "", "read the block and cannon tables of the data folder and print them as JSON", RunTables},
        {"ship", "FILE [--mark TEXT]", "read a ship file with the data folder's tables and print the ship, its figures and its sortie check as JSON", RunShip},
        {"sea", "FILE --summary | --battle [--cells]", "read a sea file and print its mission summary and drops, or its battle setup, as JSON", RunSea},
        {"save", "[FILE] [--mod]", "read a save game (Data\\SaveGame.dat unless named) with the game folder's tables and settings and print it as JSON; nothing is moved or deleted", RunSave},
        {"build-ship", "BLUEPRINT OUT", "turn a text blueprint into a ship file with the data folder's block table", RunBuildShip},
        {"items", "[FILE]", "read the item table (the data folder's ItemList.txt unless named) and print it as JSON", RunItems},
        {"quests", "[FILE]", "read a quest file (default Data\\qustsav.dat) and print its quests as JSON", RunQuests},
        {"addmodels", "[FILE]", "read the harbor's added models (the data folder's AddModel.dat unless named) and print them as JSON", RunAddModels},
        {"script", "SCRIPT [--owner N] [--answers yes,no,...] [--choices N,N,...] [--write] | SCRIPT --lines",
         "run an event script headless and print what it left as JSON (--lines: its command lines)", RunScript},
        {"scene", "FILE", "read a scene file as the scene player does (unscrambled) and print its command lines as JSON", RunScene},
        {"boards", "[FILE]", "read a board list (default Data\\Net\\zelbbs.dat) and print its articles as JSON", RunBoards},
        {"rooms", "[FILE]", "read a room list (default Data\\Net\\ZelRoom.dat) and print its rooms as JSON; no sea file is fetched", RunRooms},
    };
    return commands;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options options;
    std::size_t i = 0;
    // rfind with position 0 can only match at the start, so this is a prefix test. Global options
    // count only before the command: the first word without dashes ends the loop, and in "save
    // --mod" the "--mod" is left for RunSave.
    while (i < args.size() && args[i].rfind("--", 0) == 0) {
        // The folder is the next word, whatever it looks like, and a repeated --data replaces the
        // earlier one. As the last word, --data has no value and takes the unknown-option branch.
        if (args[i] == "--data" && i + 1 < args.size()) {
            options.dataFolder = args[i + 1];
            i += 2;
        } else {
            err << "zvtool: unknown option " << args[i] << '\n';
            Usage(err);
            return kUsage;
        }
    }
    // Reached with an empty command line, or with options and no command after them; args[i] below
    // needs this check.
    if (i == args.size()) {
        Usage(err);
        return kUsage;
    }
    for (const Command& c : Commands()) {
        if (args[i] != c.name) continue;
        // With {"--data", "D", "scene", "a.txt"}, i is 2 here and the command receives just
        // {"a.txt"}.
        const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        const int code = c.run(rest, options, out, err);
        // Commands may return kUsage without printing anything; the single line for that command
        // is added here instead of the whole listing.
        if (code == kUsage) err << "usage: zvtool " << c.name << ' ' << c.arguments << '\n';
        return code;
    }
    err << "zvtool: unknown command " << args[i] << '\n';
    Usage(err);
    return kUsage;
}

}  // namespace zvtool
