// The program's spine: the command line, start-up in its fixed order, the main loop between the
// harbor and the battle, the quit routine every screen calls, and the orderly shutdown.
#pragma once

#include <string>
#include <string_view>

namespace zv {

struct Game;

struct CommandLine {
    std::string dataFolder = "Data";  // CP932 game path
    bool editorMode = false;
    bool folderNamed = false;         // a folder was named (it must then hold both tables)
};

// The whole command line is one text: empty, a folder name, or text with ':' for editor mode.
CommandLine ParseCommandLine(std::string_view commandLine);
// Applies the command line to the run values: data folder, editor mode, and whether a named folder
// was refused (then "Data" is used and, outside editor mode, the player is told).
void ApplyCommandLine(Game& g, std::string_view commandLine);
// True when the folder can serve as the data folder: a safe relative folder that holds both tables.
bool UsableDataFolder(std::string_view folder);
// The window caption (UTF-8) for the data folder and the mode.
std::string MakeCaption(std::string_view dataFolder, bool editorMode);

// The program: start-up, main loop, shutdown. 0 after an orderly end, -1 when it could not start.
int Main(Game& g, std::string_view commandLine);
int StartWindow(Game& g);
void RunMainLoop(Game& g);
// A mission or a screen named in the environment (ZV_START_MISSION, ZV_SHOW_SCREEN): the game goes
// straight there, past the title and the first run's starting-ship choice.
bool DeveloperDoorOpen();
// Runs the battle and, when it ended for good, the reset after it: the world emptied and the
// player's ship rebuilt from the design it sortied with.
void RunBattleAndReset(Game& g);
int Shutdown(Game& g);

// Asks "終了しますか？" unless forced; returns only when the player says No. Otherwise the game is
// saved and shut down, the support program is started when arguments are given, and the process ends.
void QuitGame(Game& g, int force, std::string_view supportArguments);

// After the logo and the title: the first run's tutorial or the one-time notices, the clean-up of
// notices delivered again, the camera, and the start-up scripts "Data\SCR\path.txt" and
// "Data\SCR\auto.txt".
void RunStartupStory(Game& g);

void ResetCamera(Game& g);
// The process's resident memory in bytes (0 when unknown), for the editor's diagnostic display.
long long ProcessWorkingSetSize();
void SetCursorVisible(Game& g, bool shown);
// Applies CursorShown again after a dialog or a question.
void RestoreCursor(Game& g);
// A screen's close check: when the window is closing, the quit routine asks.
void HandleCloseRequest(Game& g);

}  // namespace zv
