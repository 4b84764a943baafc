// The in-game file chooser: names, patterns and listings, then whole runs driven by scripted input.
#include "app/file_chooser.h"

#include <gtest/gtest.h>

#include "app/game.h"
#include "headless_game.h"
#include "support/script.h"

namespace {

using zvtest::Tap;
using zvtest::Type;
using zvtest::U8;

using zvtest::HeadlessGame;

// Tests the file chooser from its parts up to complete runs. First come the helpers that match
// patterns, find parent folders, resolve typed names and list a folder; then ChooseFile is run
// against files in a temporary folder, with a script supplying typing, keys, clicks and the wheel
// by frame number. Files are written after the game is built but before ChooseFile is called,
// which then blocks until the script ends it. The frame count serves as evidence: under 20 frames
// no message can have opened, as one needs 35, while a high count proves that the chooser stayed
// open. Paths come back relative to the game folder, with backslashes.
std::string Click(int frame, const zv::Rect& r) {
    return std::to_string(frame) + " mouse " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2) +
           "\n" + std::to_string(frame) + " button left down\n" + std::to_string(frame + 1) + " button left up\n";
}

// Sets no start folder, so the tests that leave it alone rely on the chooser beginning in
// Data\Ship. Open demands an existing file and Save asks before overwriting; the first filter,
// *.dat, is the active one at the start.
zv::FileChooserOptions ShipOptions(zv::FileChooserMode mode) {
    zv::FileChooserOptions o;
    o.mode = mode;
    o.title = mode == zv::FileChooserMode::Open ? "読み込み" : "名前を付けて保存";
    o.filters = {{"ShipData(*.dat)", "*.dat"}, {"All files(*.*)", "*.*"}};
    o.defaultExtension = "dat";
    o.mustExist = mode == zv::FileChooserMode::Open;
    o.confirmOverwrite = mode == zv::FileChooserMode::Save;
    return o;
}

TEST(FileChooserNames, Patterns) {
    struct Case {
        const char* name;
        const char* patterns;
        bool expected;
    };
    // Patterns are separated by semicolons, ignore ASCII case and must cover the whole name, which
    // is why "ship.dat.bak" fails "*.dat". "*.*" also takes names without a dot, '?' stands for
    // one character even if it has two bytes, and an empty pattern matches nothing.
    const Case cases[] = {
        {"ship.dat", "*.dat", true},
        {"SHIP.DAT", "*.dat", true},
        {"ship.dat.bak", "*.dat", false},
        {"shipdat", "*.dat", false},
        {"readme", "*.*", true},
        {"a.txt", "*.dat;*.txt", true},
        {"a.txt", "*.dat; *.sea", false},
        {"a.dat", "?.dat", true},
        {"ab.dat", "?.dat", false},
        {"表.dat", "?.dat", true},    // one character whose second byte is '\'
        {"艦船.dat", "艦*", true},
        {"船艦.dat", "艦*", false},
        {"a.dat", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.patterns);
        EXPECT_EQ(zv::MatchesPattern(c.name, c.patterns), c.expected);
    }
}

TEST(FileChooserNames, ParentFolder) {
    // The empty string stands for the game folder, and its parent is the empty string again, so
    // going up can never leave it.
    EXPECT_EQ(zv::ParentFolder("Data\\Ship"), "Data");
    EXPECT_EQ(zv::ParentFolder("Data"), "");
    EXPECT_EQ(zv::ParentFolder(""), "");
    EXPECT_EQ(zv::ParentFolder("Data\\表"), "Data");
    EXPECT_EQ(zv::ParentFolder("表"), "");  // its trail byte is no separator
}

TEST(FileChooserNames, TypedNames) {
    zvtest::TempDir dir;
    // Creates the folder Data/Ship/sub, which the cases naming "sub" need in order to resolve as a
    // folder.
    dir.Write("Data/Ship/sub/b.dat", "x");
    struct Case {
        std::string folder, typed;
        int code;
        std::string path;
    };
    // A name without a dot gets the default extension, while a trailing dot asks for none: "a"
    // gives a.dat but "a." gives a. Slashes turn into backslashes and outer blanks are dropped. A
    // folder keeps the case it was typed in. Refused are "..", absolute and drive paths,
    // wildcards, empty components, a folder that does not exist and a name of 300 characters.
    const Case cases[] = {
        {"Data\\Ship", "a", zv::kTypedFile, "Data\\Ship\\a.dat"},
        {"Data\\Ship", "a.txt", zv::kTypedFile, "Data\\Ship\\a.txt"},
        {"Data\\Ship", "  a  ", zv::kTypedFile, "Data\\Ship\\a.dat"},
        {"Data\\Ship", "a.", zv::kTypedFile, "Data\\Ship\\a"},
        {"Data\\Ship", "sub\\b", zv::kTypedFile, "Data\\Ship\\sub\\b.dat"},
        {"Data\\Ship", "./sub/b", zv::kTypedFile, "Data\\Ship\\sub\\b.dat"},
        {"Data\\Ship", "表", zv::kTypedFile, "Data\\Ship\\表.dat"},
        {"", "a", zv::kTypedFile, "a.dat"},
        {"Data\\Ship", "sub", zv::kTypedFolder, "Data\\Ship\\sub"},
        {"Data\\Ship", "SUB/", zv::kTypedFolder, "Data\\Ship\\SUB"},
        {"Data\\Ship", ".", zv::kTypedFolder, "Data\\Ship"},
        {"Data\\Ship", "", zv::kTypedEmpty, ""},
        {"Data\\Ship", "   ", zv::kTypedEmpty, ""},
        {"Data\\Ship", "..\\a", zv::kTypedRefused, ""},
        {"Data\\Ship", "sub\\..\\..\\a", zv::kTypedRefused, ""},
        {"Data\\Ship", "..", zv::kTypedRefused, ""},
        {"Data\\Ship", "\\a", zv::kTypedRefused, ""},
        {"Data\\Ship", "/etc/passwd", zv::kTypedRefused, ""},
        {"Data\\Ship", "C:\\a", zv::kTypedRefused, ""},
        {"Data\\Ship", "*.dat", zv::kTypedRefused, ""},
        {"Data\\Ship", "a|b", zv::kTypedRefused, ""},
        {"Data\\Ship", "a\\\\b", zv::kTypedRefused, ""},
        {"Data\\Ship", "nosuch\\", zv::kTypedRefused, ""},
        {"Data\\Ship", "...", zv::kTypedRefused, ""},
        {"Data\\Ship", std::string(300, 'a'), zv::kTypedRefused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.typed + "\" in \"" + c.folder + "\"");
        // Starts with leftover text, so the cases expecting an empty path also prove that the
        // output is cleared when nothing is resolved.
        std::string out = "stale";
        EXPECT_EQ(zv::ResolveTypedName(c.folder, c.typed, "dat", out), c.code);
        EXPECT_EQ(out, c.path);
    }
}

TEST(FileChooserNames, ListingPutsFoldersFirstAndAppliesTheFilter) {
    zvtest::TempDir dir;
    // The dot file matches both filters by name, so its absence from the lists below shows that
    // hidden files are left out. The files inside zz and Old are there to create those folders.
    for (const char* f : {"Data/Ship/b.dat", "Data/Ship/A.dat", "Data/Ship/note.txt", "Data/Ship/.hidden.dat",
                          "Data/Ship/zz/x.dat", "Data/Ship/Old/y.dat"}) {
        dir.Write(f, "x");
    }
    // Marks folders with a slash, so one comparison checks order, names and kind together.
    auto names = [](const std::vector<zv::ChooserEntry>& entries) {
        std::vector<std::string> out;
        for (const zv::ChooserEntry& e : entries) out.push_back(e.name + (e.folder ? "/" : ""));
        return out;
    };
    using V = std::vector<std::string>;
    // The filter is applied to files only: Old and zz stay although they do not match "*.dat", and
    // note.txt drops out until the filter is "*.*".
    EXPECT_EQ(names(zv::ListChooserEntries("Data\\Ship", "*.dat")), (V{"../", "Old/", "zz/", "A.dat", "b.dat"}));
    EXPECT_EQ(names(zv::ListChooserEntries("Data\\Ship", "*.*")),
              (V{"../", "Old/", "zz/", "A.dat", "b.dat", "note.txt"}));
    // The game folder has no way up.
    EXPECT_EQ(names(zv::ListChooserEntries("", "*.dat")), (V{"Data/"}));
}

// ---- whole runs ----

// A late Escape ends a chooser that a faulty run left waiting, so a failure cannot hang the tests.
class ChooserGame : public HeadlessGame {
public:
    // The Escape is added at the end of every script, at frame 3000, far beyond the last scripted
    // frame of these tests.
    explicit ChooserGame(const std::string& script = "") : HeadlessGame(script + Tap(3000, "ESCAPE")) {}
};

TEST(FileChooser, TypingAnExistingNameAndEnterChoosesIt) {
    // The name is typed without its extension; the chooser adds "dat" before it looks for the
    // file.
    ChooserGame h(Type(3, "a") + Tap(5, "RETURN"));
    h.dir.Write("Data/Ship/a.dat", "x");
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\Ship\\a.dat");
    EXPECT_LT(h.kit().FrameCount(), 20u);
}

TEST(FileChooser, OpenRefusesAMissingFileAndStaysOpen) {
    // The refusal is a message (35 frames to open, 35 to close); then the list still works.
    ChooserGame h(Type(3, "missing") + Tap(5, "RETURN") + Tap(60, "RETURN") + Tap(120, "DOWN") + Tap(122, "DOWN") +
                   Tap(125, "RETURN"));
    h.dir.Write("Data/Ship/a.dat", "x");
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\Ship\\a.dat");
    EXPECT_GE(h.kit().FrameCount(), 125u);
}

TEST(FileChooser, TheFilterDecidesWhichFilesTheListShows) {
    const zv::Rect filterBox = zv::LayoutFileChooser().filterBox;
    struct Case {
        const char* name;
        std::string script;
        const char* expected;
    };
    // Row 0 is "..", row 1 the first file.
    const std::string firstFile = Tap(10, "DOWN") + Tap(12, "DOWN") + Tap(14, "RETURN");
    // With all files shown, a.txt sorts before b.dat and becomes the first file; with ship data
    // only, b.dat is. Tab steps through two filters, so a second Tab returns to the first.
    const Case cases[] = {
        {"ship data only", firstFile, "Data\\Ship\\b.dat"},
        {"tab shows all files", Tap(2, "TAB") + firstFile, "Data\\Ship\\a.txt"},
        {"a click on the file type", Click(2, filterBox) + firstFile, "Data\\Ship\\a.txt"},
        {"tab twice comes back", Tap(2, "TAB") + Tap(4, "TAB") + firstFile, "Data\\Ship\\b.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooserGame h(c.script);
        h.dir.Write("Data/Ship/b.dat", "x");
        h.dir.Write("Data/Ship/a.txt", "x");
        const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
        ASSERT_TRUE(r.chosen);
        EXPECT_EQ(r.path, c.expected);
    }
}

TEST(FileChooser, SaveAddsTheDefaultExtensionAndAsksNothingForANewFile) {
    // A new name in an existing folder needs neither a refusal nor a question, so the run ends
    // within a few frames of Enter.
    ChooserGame h(Type(3, "new") + Tap(5, "RETURN"));
    h.dir.Write("Data/Ship/a.dat", "x");
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Save));
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\Ship\\new.dat");
    EXPECT_LT(h.kit().FrameCount(), 20u);
}

TEST(FileChooser, SaveIntoAFolderThatIsNotThereIsRefused) {
    // Enter at 60 closes the refusal and Escape at 120 cancels the chooser. An unchosen result
    // alone would not show that the chooser survived the refusal; the frame count does.
    ChooserGame h(Type(3, "nosuch\\new") + Tap(5, "RETURN") + Tap(60, "RETURN") + Tap(120, "ESCAPE"));
    h.dir.Write("Data/Ship/a.dat", "x");
    EXPECT_FALSE(zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Save)).chosen);
    EXPECT_GE(h.kit().FrameCount(), 120u);
}

TEST(FileChooser, IntoAFolderAndBackUpWithTheCursorOnIt) {
    // In "Data": "..", "Ship", "x.dat". Into Ship, up again, then the entry after Ship.
    ChooserGame h(Tap(3, "DOWN") + Tap(5, "DOWN") + Tap(7, "RETURN") + Tap(9, "DOWN") + Tap(11, "RETURN") +
                   Tap(13, "DOWN") + Tap(15, "RETURN"));
    h.dir.Write("Data/Ship/a.dat", "x");
    h.dir.Write("Data/x.dat", "x");
    zv::FileChooserOptions o = ShipOptions(zv::FileChooserMode::Open);
    o.startFolder = "Data";
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), o);
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\x.dat");
}

TEST(FileChooser, TypingAFolderNameOpensIt) {
    // The first Enter opens the folder instead of choosing it and must also empty the name field,
    // or the second name would read "subb".
    ChooserGame h(Type(3, "sub") + Tap(5, "RETURN") + Type(7, "b") + Tap(9, "RETURN"));
    h.dir.Write("Data/Ship/sub/b.dat", "x");
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\Ship\\sub\\b.dat");
}

TEST(FileChooser, NeverAboveTheGameFolder) {
    // Up from "Data" to the game folder; there Up cannot go further: the first entry is "Data" itself.
    ChooserGame h(Tap(3, "DOWN") + Tap(5, "RETURN") + Tap(7, "UP") + Tap(9, "UP") + Tap(11, "RETURN") +
                   Type(13, "x") + Tap(15, "RETURN"));
    h.dir.Write("Data/Ship/a.dat", "x");
    zv::FileChooserOptions o = ShipOptions(zv::FileChooserMode::Save);
    o.startFolder = "Data";
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), o);
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\x.dat");
}

TEST(FileChooser, StartFolderOutsideOrMissingFallsBackToTheGameFolder) {
    struct Case {
        const char* start;
        const char* expected;
    };
    // The saved path reveals which folder was opened: a bare x.dat means the game folder. A
    // trailing separator and a leading ".\" are tidied away, and "data\ship" is found despite its
    // case but keeps the spelling it was given.
    const Case cases[] = {
        {"..", "x.dat"},          {"..\\..", "x.dat"},       {"/tmp", "x.dat"},
        {"C:\\Windows", "x.dat"}, {"NoSuch", "x.dat"},       {"", "x.dat"},
        {"Data\\", "Data\\x.dat"}, {".\\Data", "Data\\x.dat"}, {"data\\ship", "data\\ship\\x.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ChooserGame h(Type(3, "x") + Tap(5, "RETURN"));
        h.dir.Write("Data/Ship/a.dat", "x");
        zv::FileChooserOptions o = ShipOptions(zv::FileChooserMode::Save);
        o.startFolder = c.start;
        const zv::FileChooserResult r = zv::ChooseFile(h.g(), o);
        ASSERT_TRUE(r.chosen);
        EXPECT_EQ(r.path, c.expected);
    }
}

TEST(FileChooser, SaveOverAnExistingFileAsks) {
    struct Case {
        const char* name;
        std::string answer;
        bool chosen;
    };
    // The question opens after Enter at frame 5 and is ready by about 40. Enter alone at 60 keeps
    // No and leaves the chooser waiting for the Escape at 120; Left first moves to Yes.
    const Case cases[] = {
        {"no is preselected and returns to the chooser", Tap(60, "RETURN") + Tap(120, "ESCAPE"), false},
        {"yes chooses the file", Tap(60, "LEFT") + Tap(65, "RETURN"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooserGame h(Type(3, "a") + Tap(5, "RETURN") + c.answer);
        h.dir.Write("Data/Ship/a.dat", "x");
        const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Save));
        EXPECT_EQ(r.chosen, c.chosen);
        if (c.chosen) {
            EXPECT_EQ(r.path, "Data\\Ship\\a.dat");
        }
        EXPECT_GE(h.kit().FrameCount(), 60u);  // the question was there
    }
}

TEST(FileChooser, EscapeOrTheCancelButtonCancels) {
    const zv::Rect cancel = zv::LayoutFileChooser().cancelButton;
    // A name is already typed in both scripts, so the empty path proves that cancelling discards
    // it.
    for (const std::string& script : {Type(3, "a") + Tap(5, "ESCAPE"), Type(3, "a") + Click(5, cancel)}) {
        ChooserGame h(script);
        h.dir.Write("Data/Ship/a.dat", "x");
        const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
        EXPECT_FALSE(r.chosen);
        EXPECT_TRUE(r.path.empty());
        EXPECT_LT(h.kit().FrameCount(), 20u);
    }
}

TEST(FileChooser, JapaneseNames) {
    // Disk names are UTF-8; the chooser answers in CP932.
    ChooserGame h(Type(3, U8(u8"艦船")) + Tap(5, "RETURN"));
    h.dir.Write(U8(u8"Data/Ship/艦船.dat"), "x");
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\Ship\\艦船.dat");
}

TEST(FileChooser, JapaneseFolderFromTheList) {
    // "表" ends in the byte of '\': the folder must still be one component.
    ChooserGame h(Tap(3, "DOWN") + Tap(5, "DOWN") + Tap(7, "RETURN") + Tap(9, "DOWN") + Tap(11, "DOWN") +
                   Tap(13, "RETURN"));
    h.dir.Write(U8(u8"Data/Ship/表/ソ.dat"), "x");
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\Ship\\表\\ソ.dat");
}

TEST(FileChooser, ALongNameFromTheListIsChosenWhole) {
    // With ".dat" the name has 204 characters, and it must come back without being cut anywhere
    // between the list and the result.
    const std::string name(200, 'n');
    ChooserGame h(Tap(3, "DOWN") + Tap(5, "DOWN") + Tap(7, "RETURN"));
    h.dir.Write("Data/Ship/" + name + ".dat", "x");
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\Ship\\" + name + ".dat");
}

TEST(FileChooser, TypedPathsOutsideTheGameFolderAreRefused) {
    // Covers both kinds of slash, absolute and drive paths, and a path that first goes down and
    // then climbs too far.
    for (const char* typed : {"..\\outside", "../outside", "/tmp/outside", "C:\\outside", "Ship\\..\\..\\x"}) {
        SCOPED_TRACE(typed);
        ChooserGame h(Type(3, typed) + Tap(5, "RETURN") + Tap(60, "RETURN") + Tap(120, "ESCAPE"));
        h.dir.Write("Data/Ship/a.dat", "x");
        const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Save));
        EXPECT_FALSE(r.chosen);
        EXPECT_GE(h.kit().FrameCount(), 120u);  // the refusal was shown, and the chooser went on
    }
}

TEST(FileChooser, WheelScrollsAndADoubleClickChooses) {
    // Twenty files; two steps toward the player scroll six rows, so the first row shows f06.
    const zv::FileChooserLayout l = zv::LayoutFileChooser();
    // Six rows of scrolling bring entry 6 to the top. Entry 0 is ".." and entry 1 is f00, so entry
    // 6 is f05. The two clicks on it are three frames apart and count as a double click.
    ChooserGame h("3 wheel -2\n" + Click(5, l.Row(0)) + Click(8, l.Row(0)));
    // The numbers are padded to two digits so that the order of the names is also the numeric
    // order.
    for (int i = 0; i < 20; ++i) h.dir.Write("Data/Ship/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dat", "x");
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\Ship\\f05.dat");  // row 0 is "..", then f00...
}

TEST(FileChooser, ASingleClickOnAFileOnlyPicksIt) {
    const zv::FileChooserLayout l = zv::LayoutFileChooser();
    // The clicks are 57 frames apart, too far for a double click, so each one merely picks the
    // file and the Escape at 62 still finds the chooser open.
    ChooserGame h(Click(3, l.Row(1)) + Click(60, l.Row(1)) + Tap(62, "ESCAPE"));
    h.dir.Write("Data/Ship/a.dat", "x");
    EXPECT_FALSE(zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open)).chosen);
    EXPECT_GE(h.kit().FrameCount(), 62u);
}

TEST(FileChooser, ClosingTheWindowAsksWhetherToQuit) {
    // The quit question starts on No; No goes back to the chooser.
    ChooserGame h("3 quit\n" + Tap(60, "RETURN") + Type(110, "a") + Tap(112, "RETURN"));
    h.dir.Write("Data/Ship/a.dat", "x");
    const zv::FileChooserResult r = zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open));
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.path, "Data\\Ship\\a.dat");
    EXPECT_EQ(h.g().run.KitEnded, 0);
}

TEST(FileChooser, QuittingFromTheChooserEndsTheGame) {
    // Left moves from No to Yes. The exit hook throws from inside the nested question, and the
    // exception has to pass through ChooseFile to reach the test.
    ChooserGame h("3 quit\n" + Tap(60, "LEFT") + Tap(65, "RETURN"));
    EXPECT_THROW(zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open)), zvtest::ExitCalled);
    EXPECT_EQ(h.g().run.KitEnded, 1);
}

TEST(FileChooser, AfterTheKitEndedThereIsNoChooser) {
    ChooserGame h;
    // Neither a file nor any input is prepared: the chooser has to give up at once on this flag.
    h.g().run.KitEnded = 1;
    EXPECT_FALSE(zv::ChooseFile(h.g(), ShipOptions(zv::FileChooserMode::Open)).chosen);
}

}  // namespace
