// The game's own open and save dialogs: a modal panel that browses the game folder, filters the
// files, takes a typed name and returns the chosen game path (or that the player cancelled).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/dialog.h"

namespace zv {

struct Game;

enum class FileChooserMode { Open, Save };

// One entry of the file-type list: what the player reads and the name patterns it lets through
// ('*' and '?' wildcards, several patterns separated by ';', letter case ignored). CP932.
struct FileFilter {
    std::string label;
    std::string pattern;
};

struct FileChooserOptions {
    FileChooserMode mode = FileChooserMode::Open;
    std::string title;                 // CP932
    std::vector<FileFilter> filters;   // none: every file is shown
    int filterIndex = 0;               // the filter shown first
    std::string defaultExtension;      // without the dot; added to a typed name that has none
    // Game path of the folder shown first; when it is empty, unsafe or missing, the game folder.
    std::string startFolder = "Data\\Ship";
    std::string initialName;           // put into the name field at the start
    bool mustExist = false;            // open: refuse names of files that are not there
    bool confirmOverwrite = false;     // save: ask before choosing a file that is there
};

struct FileChooserResult {
    bool chosen = false;  // false: cancelled, or the kit has ended
    std::string path;     // game path (CP932, '\'), relative to the game folder; passes IsSafeGamePath
};

// Runs the chooser until the player picks a file or cancels. The game folder is the working folder;
// the player can never leave it. The working folder is not changed.
//
// The editor's load dialog:
//     FileChooserOptions o;
//     o.mode = FileChooserMode::Open;
//     o.title = "読み込み";
//     o.filters = {{"ShipData(*.dat)", "*.dat"}, {"All files(*.*)", "*.*"}};
//     o.defaultExtension = "dat";
//     o.mustExist = true;
//     FileChooserResult r = ChooseFile(g, o);
//     if (!r.chosen) return -1;   // then FileKind(r.path) decides between a sea and a ship file
//
// The editor's save-as dialog: the same, with
//     o.mode = FileChooserMode::Save;
//     o.title = "名前を付けて保存";
//     o.mustExist = false;
//     o.confirmOverwrite = true;
//     if (!r.chosen) return 0;    // then the harbor-slot question, and the write
FileChooserResult ChooseFile(Game& g, const FileChooserOptions& o);

// ---- the parts below are the chooser's own workings, open for tests ----

// True when a file name matches one of the ';'-separated patterns, ignoring ASCII letter case.
// "*.*" matches every name, also one without a dot.
bool MatchesPattern(std::string_view name, std::string_view patterns);

struct ChooserEntry {
    std::string name;  // CP932; ".." for the way up
    bool folder = false;
};
// A folder's entries as the list shows them: ".." below the game folder, then folders, then the files
// that pass `patterns` (empty: all), each group sorted by name ignoring letter case. Names that
// start with '.' are hidden.
std::vector<ChooserEntry> ListChooserEntries(std::string_view folder, std::string_view patterns);

// The folder above a game path; empty for the game folder.
std::string ParentFolder(std::string_view folder);

constexpr int kTypedFile = 0;     // `out` is the file's game path (default extension added)
constexpr int kTypedFolder = 1;   // `out` is an existing folder to open
constexpr int kTypedEmpty = -1;   // nothing but blanks
constexpr int kTypedRefused = -2; // absolute, "..", wildcards, too long, or leaves the game folder
// What a name typed in `folder` means. A name may hold '\' or '/' to go into folders below.
int ResolveTypedName(std::string_view folder, std::string_view typed, std::string_view defaultExtension,
                     std::string& out);

// Where things sit on the 800 x 600 screen.
struct FileChooserLayout {
    static constexpr int kRows = 12;
    Rect panel, list, nameField, filterBox, okButton, cancelButton, scrollBar;
    int rowHeight = 24;
    Rect Row(int visibleRow) const { return {list.x, list.y + visibleRow * rowHeight, list.w - scrollBar.w, rowHeight}; }
};
FileChooserLayout LayoutFileChooser();

}  // namespace zv
