// The scene player on the headless kit, driven by input scripts: what each page shows, choices by
// keys and mouse, flags, jumps, file moves, the camera, and scenes that would never end by themselves.
#include "campaign/scene_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/headless_game.h"
#include "campaign/scene_file.h"
#include "campaign/scene_page.h"
#include "kit/headless/headless_backend.h"
#include "ship/scramble.h"
#include "support/script.h"
#include "support/wav.h"
#include "kit/headless/png_writer.h"
#include "util/text.h"
#include "util/cp932.h"

namespace {

using zvtest::Tap;
using zvtest::Taps;
using Op = kit::HeadlessBackend::DrawOp;

// Moves the pointer without pressing a button. The position holds for the clicks that follow in
// the script.
std::string Mouse(int frame, int x, int y) {
    return std::to_string(frame) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
// The button goes down on the given frame and up on the next, so two clicks need at least two
// frames between their starts to count as separate presses.
std::string Click(int frame) {
    return std::to_string(frame) + " button left down\n" + std::to_string(frame + 1) + " button left up\n";
}

// A headless game that records, frame by frame, the text lines the scene draws (UTF-8).
class SceneGame {
public:
    // The hook runs before the text of its own frame is drawn, so Collect picks up the lines of
    // the frame before. The camera and cursor are taken as they stand for the frame about to be
    // drawn. A test that sets its own worldView replaces this one, and then framesDrawn,
    // cameraSeen and cursorSeen stay empty.
    explicit SceneGame(const std::string& script) : h(script) {
        backend().recordDraws = true;
        zv::SceneViewHooks().worldView = [this](zv::Game& g) {
            Collect();
            ++framesDrawn;
            cameraSeen.push_back({g.camera.x, g.camera.y, g.camera.z});
            cursorSeen.push_back(backend().cursorShown);
        };
    }
    // The hooks are shared by the whole program and hold a pointer to this object. Without the
    // reset a later scene would call into a destroyed one. It also drops the lambdas of tests that
    // capture their local variables by reference.
    ~SceneGame() { zv::SceneViewHooks().worldView = nullptr; }

    kit::HeadlessBackend& backend() { return static_cast<kit::HeadlessBackend&>(h.kit().GetBackend()); }
    zv::Game& g() { return h.g(); }

    // The last frame has no further hook call after it, so its lines are collected here once the
    // scene has returned.
    int Play(const std::string& file, int owner = zv::SceneNoOwner, int scriptMode = 0) {
        const int result = zv::PlayScene(g(), file, owner, scriptMode, 0);
        Collect();
        return result;
    }

    // The texts of the frames since the last call, as pages: a page is a run of frames that
    // drew the same lines.
    void Collect() {
        // A frame without text adds no page and does not end one, so a page that blinks stays one
        // entry. Two pages in a row with the same lines also count as one, which is why the tests
        // give their pages different texts.
        std::vector<std::string> lines;
        for (const Op& op : backend().drawLog)
            if (op.kind == Op::Kind::String) lines.push_back(op.text);
        // Clearing the log makes each call see only what was drawn since the last one.
        backend().drawLog.clear();
        if (!lines.empty() && (pages.empty() || pages.back() != lines)) pages.push_back(lines);
    }

    zvtest::HeadlessGame h;
    std::vector<std::vector<std::string>> pages;
    std::vector<std::vector<float>> cameraSeen;
    std::vector<bool> cursorSeen;
    int framesDrawn = 0;
};

// The literals here are CP932, as the scene files are, while the draw log holds UTF-8. Expected
// lines that are not plain ASCII have to pass through this.
std::string U(const char* cp932) { return util::Cp932ToUtf8(cp932); }

// ---- reading ----

TEST(SceneReader, AScrambledFileReadsLikeItsPlainVersion) {
    zvtest::TempDir dir;
    const std::string plain = "# note\r\n@TXT,一行目\r\n@TXT,二行目,,x\r\n@P\r\n@END\r\n";
    std::string sealed = "zvEnc,\r\n";
    int position = 0;
    std::string rest = plain;
    // The same routine serves for sealing: applied to plain text it gives the scrambled form, and
    // the reader's use of it gives the plain text back. The position starts at 0 behind the
    // header, so the header line does not count towards it.
    zv::Descramble(rest.data(), position, rest.size());
    sealed += rest;
    dir.Write("plain.txt", plain);
    dir.Write("sealed.txt", sealed);
    std::vector<std::string> a, b;
    std::string line;
    zv::SceneReader r;
    ASSERT_TRUE(r.Open("plain.txt"));
    EXPECT_FALSE(r.Scrambled());
    while (r.Next(line)) a.push_back(line);
    // The reader is used again without being closed, so Open must drop the state of the first
    // file, its place in the text and its scrambled mark included.
    ASSERT_TRUE(r.Open("sealed.txt"));
    EXPECT_TRUE(r.Scrambled());
    while (r.Next(line)) b.push_back(line);
    EXPECT_EQ(a, b);
    // The note line is handed out like the others. Passing over it is left to the code that uses
    // the reader, and so the text with the empty field is at index 2.
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[2], "@TXT,二行目, ,x") << "the ,, rule spaces empty fields";
    EXPECT_EQ(zv::SceneFields(a[2]), (std::vector<std::string>{"@TXT", "二行目", " ", "x"}));
}

TEST(SceneReader, LongLinesComeInPiecesAndUnsafePathsAreRefused) {
    zvtest::TempDir dir;
    dir.Write("long.txt", "@TXT," + std::string(600, 'a') + "\n@P\n");
    zv::SceneReader r;
    ASSERT_TRUE(r.Open("long.txt"));
    std::string line;
    std::vector<std::size_t> sizes;
    while (r.Next(line)) sizes.push_back(line.size());
    // The long line has 5 + 600 = 605 characters, which come as 259 + 259 + 87. The line ends are
    // not counted, so @P gives 2.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{259, 259, 87, 2}));
    // The refused forms are a step to the parent folder, a path from the root with either slash, a
    // drive letter and an empty name.
    for (const char* bad : {"../long.txt", "/etc/passwd", "\\long.txt", "C:long.txt", ""}) EXPECT_FALSE(r.Open(bad)) << bad;
}

TEST(ScenePlayer, AScrambledSceneShowsWhatItsPlainVersionShows) {
    std::vector<std::vector<std::string>> shown[2];
    const std::string plain = "@TXT,見張員「艦影！」\r\n@P\r\n@TXT,二頁目\r\n";
    for (int sealed = 0; sealed < 2; ++sealed) {
        // Each of the two pages needs one press. The second page has no @P, and the end of the
        // file must still show it.
        SceneGame s(Tap(5, "RETURN") + Tap(10, "RETURN"));
        std::string text = plain;
        if (sealed) {
            int position = 0;
            zv::Descramble(text.data(), position, text.size());
            text = "zvEnc,\r\n" + text;
        }
        s.h.dir.Write("s.txt", text);
        // A scene in which no choice is taken gives -1.
        EXPECT_EQ(s.Play("s.txt"), -1);
        shown[sealed] = s.pages;
    }
    // The pages of the plain run are checked by themselves first, because two runs that both
    // showed nothing would also be equal.
    ASSERT_EQ(shown[0].size(), 2u);
    EXPECT_EQ(shown[0][0], std::vector<std::string>{U("見張員「艦影！」")});
    EXPECT_EQ(shown[0], shown[1]);
}

// ---- pages ----

TEST(ScenePlayer, TheSeventhTextCompletesThePageAndOpensTheNext) {
    SceneGame s(Taps(3, 30, 4, "Z"));
    std::string text;
    // Eight lines without any @P: six fill the first page, and the seventh must be carried over to
    // the next one instead of being dropped when the page closes.
    for (int i = 1; i <= 8; ++i) text += "@TXT,L" + std::to_string(i) + "\n";
    s.h.dir.Write("s.txt", text);
    s.Play("s.txt");
    ASSERT_EQ(s.pages.size(), 2u);
    EXPECT_EQ(s.pages[0], (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L6"}));
    EXPECT_EQ(s.pages[1], (std::vector<std::string>{"L7", "L8"})) << "no line is lost";
}

TEST(ScenePlayer, LinesAreDrawnInTheWindowTwentySixPixelsApart) {
    SceneGame s(Tap(3, "RETURN"));
    s.h.dir.Write("s.txt", "@TXT,a\n@TXT,b\n@P\n");
    // Clearing the log at the start of each frame leaves just the last frame's drawing in it.
    // PlayScene is called directly below because Play would collect the lines and empty the log
    // before they could be looked at.
    zv::SceneViewHooks().worldView = [&](zv::Game&) { s.backend().drawLog.clear(); };
    zv::PlayScene(s.g(), "s.txt", zv::SceneNoOwner, 0, 0);
    std::vector<std::pair<float, float>> at;
    for (const Op& op : s.backend().drawLog)
        if (op.kind == Op::Kind::String) at.push_back({op.quad[0].x, op.quad[0].y});
    // The second line stands at 415 + 26 = 441.
    EXPECT_EQ(at, (std::vector<std::pair<float, float>>{{45, 415}, {45, 441}}));
}

TEST(ScenePlayer, PagesAdvanceOnKeysClicksLongHoldsAndControl) {
    struct Case {
        const char* name;
        std::string script;
        // The bounds are kit frames and leave a frame or two of play. With Enter held from frame 5
        // the first page goes at once, the second waits until the key has been down for sixty
        // frames, about frame 64, and the third goes on the next. With Control held the three go
        // at about 5, 6 and 7.
        unsigned lastFrameFrom, lastFrameTo;  // when the third and last page went
    } cases[] = {
        {"E, Enter and Z presses", Tap(5, "E") + Tap(10, "RETURN") + Tap(15, "Z"), 15, 16},
        {"clicks", Click(5) + Click(10) + Click(15), 15, 16},
        {"Enter held: the first press, then every frame from the sixtieth", "5 key RETURN down\n", 64, 66},
        {"Control held skips a page a frame", "5 key LCONTROL down\n", 6, 8},
        {"other keys do nothing", Tap(5, "X") + Tap(8, "SPACE") + Tap(10, "Z") + Tap(12, "Z") + Tap(14, "Z"), 14, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGame s(c.script);
        s.h.dir.Write("s.txt", "@TXT,1\n@P\n@TXT,2\n@P\n@TXT,3\n@P\n");
        s.Play("s.txt");
        // Even when pages are skipped one a frame, each must have been drawn once, or it would be
        // missing here.
        ASSERT_EQ(s.pages.size(), 3u);
        EXPECT_GE(s.h.kit().FrameCount(), c.lastFrameFrom);
        EXPECT_LE(s.h.kit().FrameCount(), c.lastFrameTo);
    }
}

// ---- choices ----

TEST(ScenePage, ACaseTakesItsAlternativeWhenTheTargetIsMissing) {
    zvtest::HeadlessGame h;
    h.dir.Write("A.txt", "@TXT,a\n");
    struct Case {
        // The fields after the text are a target, then an optional alternative and a value. Which
        // field holds the value depends on whether the target exists: if it does, the value is the
        // field right after it, otherwise the one after the alternative. An absent value gives -1.
        std::vector<std::string> fields;
        const char* target;
        int value;
    } cases[] = {
        {{"@CASE", "x", "missing.txt", "B.txt", "3"}, "B.txt", 3},
        {{"@CASE", "x", "A.txt", "B.txt", "3"}, "A.txt", 0},  // the value is read from the alternative
        {{"@CASE", "x", "A.txt", "5"}, "A.txt", 5},
        {{"@CASE", "x", "A.txt"}, "A.txt", -1},
        {{"@CASE", "x", "missing.txt", "B.txt"}, "B.txt", -1},
        {{"@CASE", "x", "missing.txt"}, "", -1},
        {{"@CASE", "x", "@END", "7"}, "@END", 7},
        {{"@CASE", "x", "../A.txt", "@END", "2"}, "@END", 2},  // an unsafe target is no file
    };
    for (const auto& c : cases) {
        zv::ScenePage page;
        // A.txt is the one scene file present here, so B.txt is taken as the alternative without
        // being looked for. @END needs no file in either place.
        page.AddChoice(h.g(), c.fields);
        ASSERT_EQ(page.choices.size(), 1u);
        EXPECT_EQ(page.choices[0].target, c.target) << c.fields[2];
        EXPECT_EQ(page.choices[0].value, c.value) << c.fields[2];
        // The text is put on the page whichever target is chosen, even when there is none.
        EXPECT_EQ(page.lines[0], "x");
    }
}

TEST(ScenePage, AChoiceMayTakeTheSeventhLineAndCompletesThePage) {
    zvtest::HeadlessGame h;
    zv::ScenePage page;
    for (int i = 0; i < 6; ++i) page.AddText("t");
    // Six texts fill the page but do not complete it, because a choice may still follow on the
    // seventh line.
    EXPECT_FALSE(page.complete);
    page.AddChoice(h.g(), {"@CASE", "c", "@END", "1"});
    EXPECT_TRUE(page.complete);
    EXPECT_EQ(page.count, 7);
    EXPECT_EQ(page.choices[0].line, 6);
    EXPECT_EQ(zv::ChoiceAt(page, 400, 412 + 26 * 6), 0);
    EXPECT_EQ(zv::ChoiceAt(page, 400, 441 + 26 * 6), 0);
    EXPECT_EQ(zv::ChoiceAt(page, 400, 411 + 26 * 6), -1);
    EXPECT_EQ(zv::ChoiceAt(page, 4, 420 + 26 * 6), -1);
    EXPECT_EQ(zv::ChoiceAt(page, 796, 420 + 26 * 6), -1);
}

const char* kChoiceScene =
    "@TXT,どちらへ？\n"
    "@CASE,北へ,north.txt,1\n"
    "@CASE,南へ,south.txt,2\n"
    "@CASE,やめる,@END,9\n"
    "@P\n"
    "@TXT,after\n";

TEST(ScenePlayer, AChoiceTakenByKeysOrMouseGivesItsValueAndJumps) {
    struct Case {
        const char* name;
        // Where a choice leads to another scene, the last press or click closes that scene's page.
        // The choice that ends the scene needs no such press.
        std::string script;
        int result;
        const char* next;  // the first line of the page after the choice, or "" when the scene ended
    } cases[] = {
        {"Enter takes the first", Tap(5, "RETURN") + Tap(10, "RETURN"), 1, "N"},
        {"Down, Enter", Tap(5, "DOWN") + Tap(8, "RETURN") + Tap(12, "RETURN"), 2, "S"},
        {"Down past the last stays on it", Taps(5, 20, 3, "DOWN") + Tap(25, "RETURN"), 9, ""},
        {"Up at the first stays", Tap(5, "UP") + Tap(8, "Z") + Tap(12, "Z"), 1, "N"},
        {"the mouse onto the second, a click", Mouse(5, 300, 426 + 26 * 2) + Click(8) + Click(12), 2, "S"},
        {"a click beside the choices takes nothing", Mouse(5, 300, 300) + Click(8) + Mouse(10, 300, 426 + 26 * 3) + Click(12),
         9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGame s(c.script);
        s.h.dir.Write("s.txt", kChoiceScene);
        s.h.dir.Write("north.txt", "@TXT,N\n");
        s.h.dir.Write("south.txt", "@TXT,S\n");
        // The value is that of the choice, although the scene jumped to ends without one: its end
        // must not turn the result back into -1.
        EXPECT_EQ(s.Play("s.txt"), c.result);
        ASSERT_GE(s.pages.size(), 1u);
        EXPECT_EQ(s.pages[0], (std::vector<std::string>{U("どちらへ？"), U("北へ"), U("南へ"), U("やめる")}));
        if (*c.next) {
            ASSERT_EQ(s.pages.size(), 2u);
            EXPECT_EQ(s.pages[1], std::vector<std::string>{c.next});
        } else {
            EXPECT_EQ(s.pages.size(), 1u) << "@END ended the scene: nothing after the choice";
        }
    }
}

TEST(ScenePlayer, UpAndDownPutTheMouseOnTheChoiceAndTheEndPutsItBack) {
    SceneGame s(Tap(5, "DOWN") + Tap(10, "RETURN") + Tap(15, "RETURN"));
    s.h.dir.Write("s.txt", kChoiceScene);
    s.h.dir.Write("south.txt", "@TXT,S\n");
    // This start position is neither on a choice nor in the text, so both the jump onto a choice
    // and the return can be told from it.
    s.h.kit().SetMouse(400, 300);
    int warpedY = -1;
    zv::SceneViewHooks().worldView = [&](zv::Game&) {
        // Keeps the last position the scene put the mouse at, leaving out y 300, which is where
        // the mouse goes back to at the end.
        if (s.backend().warpY != 300) warpedY = s.backend().warpY;
    };
    s.Play("s.txt");
    EXPECT_EQ(warpedY, 426 + 26 * 2);
    // The battle's mouse look would read a mouse left on a choice as a turn of the view.
    int x = 0, y = 0;
    s.h.kit().GetMouse(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
}

TEST(ScenePlayer, TheCursorShowsOnlyWhileChoicesAreOffered) {
    SceneGame s(Tap(5, "RETURN") + Tap(10, "RETURN") + Tap(15, "RETURN"));
    // The game's own mark and the kit's state are both set to hidden, so they agree before the
    // scene starts and the scene has a hidden state to go back to.
    s.g().cursorVisible = false;
    s.h.kit().ShowCursor(false);
    s.h.dir.Write("s.txt", "@TXT,text\n@P\n@CASE,go,@END,4\n@TXT,after\n");
    EXPECT_EQ(s.Play("s.txt"), 4);
    // The presses come five frames apart, so with six frames or more the first entry belongs to
    // the text page and the last to the choice page.
    ASSERT_GE(s.cursorSeen.size(), 6u);
    EXPECT_FALSE(s.cursorSeen.front()) << "a text page";
    EXPECT_TRUE(s.cursorSeen.back()) << "the choice page";
    EXPECT_FALSE(s.backend().cursorShown) << "hidden again at the end";
}

TEST(ScenePlayer, AMissingTargetSaysSoAndEndsTheWholeScene) {
    // Played directly, and from inside a scene that names it twice: either way one message, and
    // nothing after it, not even the outer scene's second @ShowADV or its own page.
    struct Case {
        const char* name;
        const char* start;
        // Played directly, the scene still gives the value 5 of the choice taken, although its
        // target could not be opened. The outer scene took no choice itself and gives -1.
        int result;
    } cases[] = {{"direct", "s.txt", 5}, {"nested", "outer.txt", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempDir logDir;
        const std::string log = (logDir.Path() / "messages.txt").string();
        // The variable sends the messages to a file, in a folder apart from the game's own. It is
        // removed straight after the play so that later tests do not write there.
        setenv("ZV_MESSAGE_LOG", log.c_str(), 1);
        // The presses after the first are there for a scene that wrongly went on: it would be
        // driven further and then fail the checks below instead of waiting for input.
        SceneGame s(Tap(5, "RETURN") + Tap(60, "RETURN") + Tap(120, "RETURN") + Tap(180, "RETURN"));
        s.h.dir.Write("s.txt", "@CASE,go,gone.txt,gone2.txt,5\n@P\n@TXT,after\n");
        s.h.dir.Write("outer.txt", "@ShowADV,s.txt\n@ShowADV,s.txt\n@TXT,after\n");
        EXPECT_EQ(s.Play(c.start), c.result);
        unsetenv("ZV_MESSAGE_LOG");
        // The whole log is compared, so a second message would fail too. The name in it is the
        // alternative, since gone.txt was already passed over when the choice was read.
        EXPECT_EQ(logDir.Read("messages.txt"), U("ファイルエラー|gone2.txt|にアクセス出来ません。") + "\n");
        for (const auto& page : s.pages)
            for (const std::string& line : page) EXPECT_NE(line, "after") << "the scene ended at the message";
    }
}

TEST(ScenePlayer, AChoiceWithoutAnyTargetSaysSoToo) {
    zvtest::TempDir logDir;
    const std::string log = (logDir.Path() / "messages.txt").string();
    setenv("ZV_MESSAGE_LOG", log.c_str(), 1);
    SceneGame s(Tap(5, "RETURN") + Tap(60, "RETURN"));
    s.h.dir.Write("s.txt", "@CASE,go,gone.txt\n@P\n@TXT,after\n");
    EXPECT_EQ(s.Play("s.txt"), -1);
    unsetenv("ZV_MESSAGE_LOG");
    // A choice with neither target nor alternative keeps an empty name, so nothing stands between
    // the bars. Its absent value gives the -1 above.
    EXPECT_EQ(logDir.Read("messages.txt"), U("ファイルエラー||にアクセス出来ません。") + "\n");
}

TEST(ScenePlayer, AFileThatCannotBeOpenedShowsNothing) {
    SceneGame s("");
    for (const char* bad : {"none.txt", "../s.txt", "/tmp/x.txt"}) EXPECT_EQ(s.Play(bad), -1) << bad;
    // No input is scripted here, so a scene that showed even one page would wait. Both counters at
    // zero mean that neither a scene frame nor a kit frame went by.
    EXPECT_EQ(s.framesDrawn, 0);
    EXPECT_EQ(s.h.kit().FrameCount(), 0u);
}

// ---- flags ----

TEST(ScenePlayer, FlagTestsSkipWithoutNestingAndWithoutAnOwner) {
    // In the case without nesting, flag 3 is 0 and the first test fails. The second test lies in
    // the skipped part and is not looked at, so x is skipped, the first @EndIf ends the skip, y
    // and z are shown, and the second @EndIf has nothing to end.
    struct Case {
        const char* name;
        int owner;
        int flag3;
        const char* text;
        std::vector<std::string> shown;
    } cases[] = {
        {"true test", 4, 2, "@IF_sFlag,3,=,2\n@TXT,in\n@EndIf\n@TXT,out\n", {"in", "out"}},
        {"false test", 4, 1, "@IF_sFlag,3,=,2\n@TXT,in\n@EndIf\n@TXT,out\n", {"out"}},
        {"< and >", 4, 5, "@IF_sFlag,3,<,9\n@TXT,a\n@EndIF\n@IF_sFlag,3,>,5\n@TXT,b\n@EndIf\n@TXT,c\n", {"a", "c"}},
        {"no nesting: the inner EndIf ends the skip", 4, 0,
         "@IF_sFlag,3,=,1\n@IF_sFlag,3,=,0\n@TXT,x\n@EndIf\n@TXT,y\n@EndIf\n@TXT,z\n", {"y", "z"}},
        {"no owner always skips", zv::SceneNoOwner, 2, "@IF_sFlag,3,=,2\n@TXT,in\n@EndIf\n@TXT,out\n", {"out"}},
        {"black cover is no owner", zv::SceneBlackCover, 2, "@IF_sFlag,3,=,2\n@TXT,in\n@EndIf\n@TXT,out\n", {"out"}},
        {"flag 11 is no flag: ignored", 4, 0, "@IF_sFlag,11,=,2\n@TXT,in\n@EndIf\n@TXT,out\n", {"in", "out"}},
        {"a skipped @END is not seen", 4, 0, "@IF_sFlag,3,=,1\n@END\n@EndIf\n@TXT,out\n", {"out"}},
        {"set, then test", 4, 0, "@Set_sFlag,3,6\n@IF_sFlag,3,=,6\n@TXT,in\n@EndIf\n", {"in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGame s(Tap(5, "RETURN"));
        // The flag is set for model 4 before the play. The cases without an owner find the same
        // value there and must not use it.
        s.g().campaign.ScriptFlags[4][3] = static_cast<signed char>(c.flag3);
        s.h.dir.Write("s.txt", c.text);
        s.Play("s.txt", c.owner);
        ASSERT_EQ(s.pages.size(), 1u);
        EXPECT_EQ(s.pages[0], c.shown);
    }
}

TEST(ScenePlayer, SetFlagNeedsAnOwnerAndGoodNumbers) {
    // A refused line is checked at the nearest real flag: number 11 must not end up in flag 10,
    // nor -1 in flag 0. The value 300 does not fit a signed char and must be refused, not cut down
    // to 44.
    struct Case {
        int owner;
        const char* line;
        int flag, expected;
    } cases[] = {
        {2, "@Set_sFlag,10,-7", 10, -7},
        {2, "@Set_sFlag,11,5", 10, 0},
        {2, "@Set_sFlag,-1,5", 0, 0},
        {2, "@Set_sFlag,1,300", 1, 0},
        {zv::SceneNoOwner, "@Set_sFlag,1,5", 1, 0},
        {20, "@Set_sFlag,1,5", 1, 5},
        {21, "@Set_sFlag,1,5", 1, 0},
    };
    for (const Case& c : cases) {
        SceneGame s("");
        s.h.dir.Write("s.txt", std::string(c.line) + "\n");
        s.Play("s.txt", c.owner);
        // An owner outside the table cannot be used as an index, so for those cases model 2 is
        // looked at instead, where the flag must still be 0.
        const int model = c.owner >= 0 && c.owner < zv::ScriptFlagModels ? c.owner : 2;
        EXPECT_EQ(s.g().campaign.ScriptFlags[model][c.flag], c.expected) << c.line << " owner " << c.owner;
    }
}

// ---- files ----

TEST(ScenePlayer, MoveFileMovesASafeFileAtTheEndAndRefusesTheRest) {
    struct Case {
        const char* name;
        const char* line;
        bool targetExists;
        bool moved;
    } cases[] = {
        {"safe", "@MoveFile,from.txt,Data\\to.txt", false, true},
        {"unsafe target", "@MoveFile,from.txt,..\\to.txt", false, false},
        {"unsafe source", "@MoveFile,/etc/hostname,to.txt", false, false},
        {"target exists: kept", "@MoveFile,from.txt,Data\\to.txt", true, false},
        {"one name", "@MoveFile,from.txt", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGame s(Tap(5, "RETURN"));
        s.h.dir.Write("from.txt", "payload");
        if (c.targetExists) s.h.dir.Write("Data/to.txt", "old");
        else s.h.dir.Write("Data/keep", "");
        s.h.dir.Write("s.txt", std::string(c.line) + "\n@TXT,page\n");
        // Starts as false, so the check below also fails if the scene drew no frame at all.
        bool presentDuringScene = false;
        zv::SceneViewHooks().worldView = [&](zv::Game&) { presentDuringScene = s.h.dir.Exists("from.txt"); };
        s.Play("s.txt");
        EXPECT_TRUE(presentDuringScene) << "the move waits for the end";
        // In the refused cases from.txt must still be there, so a refusal may not cost the source
        // file.
        EXPECT_EQ(!s.h.dir.Exists("from.txt"), c.moved);
        if (c.moved) {
            EXPECT_EQ(s.h.dir.Read("Data/to.txt"), "payload");
        }
        if (c.targetExists) {
            EXPECT_EQ(s.h.dir.Read("Data/to.txt"), "old");
        }
    }
}

// ---- scenes that never end by themselves ----

TEST(ScenePlayer, ASceneThatChoosesItselfForeverEndsWithEscape) {
    // A press every five frames takes the choice again and again up to frame 400, and Escape comes
    // five frames later. The bounds below show that the scene lasted until then and not much
    // longer.
    SceneGame s(Taps(5, 400, 5, "RETURN") + Tap(405, "ESCAPE"));
    s.h.dir.Write("loop.txt", "@TXT,again\n@CASE,again,loop.txt,1\n");
    // Escape keeps the value of the choice last taken, 1, and does not turn it into -1.
    EXPECT_EQ(s.Play("loop.txt"), 1);
    EXPECT_GE(s.h.kit().FrameCount(), 405u);
    EXPECT_LE(s.h.kit().FrameCount(), 407u);
}

TEST(ScenePlayer, AClosingWindowEndsTheSceneAndIsLeftForTheCaller) {
    // No key is pressed, so the scene stands at its first choice when the window closes, and the
    // result is -1.
    SceneGame s("30 quit\n");
    s.h.dir.Write("loop.txt", "@TXT,again\n@CASE,again,loop.txt,1\n");
    EXPECT_EQ(s.Play("loop.txt"), -1);
    // The scene may notice the request but must not use it up, because the caller has to end as
    // well.
    EXPECT_TRUE(s.h.kit().CloseRequested());
}

TEST(ScenePlayer, NestedScenesStopAtTheDepthLimit) {
    // Control held from frame 3: the first page shows for four frames (0 to 3), every later one for one.
    SceneGame s("3 key LCONTROL down\n");
    // The file opens itself after its page, so nothing but the limit ends it. Each level shows its
    // page before going deeper, which makes the frames a count of the levels.
    s.h.dir.Write("self.txt", "@TXT,level\n@P\n@ShowADV,self.txt\n");
    s.Play("self.txt");
    EXPECT_EQ(s.framesDrawn, 4 + zv::SceneNestingLimit - 1) << "one page a level";
}

TEST(ScenePlayer, NestedScenesKeepTheOwnerAndIgnoreCameraMoves) {
    SceneGame s(Tap(5, "RETURN"));
    s.h.dir.Write("outer.txt", "@ShowADV,inner.txt\n");
    // The move is given one step, so if the inner scene obeyed it the camera would already be at
    // its target in the first frame. The flag has to reach model 6, the owner given to the outer
    // scene.
    s.h.dir.Write("inner.txt", "@CamMove,1,2,3,0,0,1\n@Set_sFlag,0,9\n@TXT,inner\n");
    const zv::HarborCamera before = s.g().camera;
    s.Play("outer.txt", 6);
    EXPECT_EQ(s.g().campaign.ScriptFlags[6][0], 9);
    ASSERT_FALSE(s.cameraSeen.empty());
    EXPECT_EQ(s.cameraSeen[0], (std::vector<float>{before.x, before.y, before.z}));
}

// ---- the camera ----

TEST(ScenePlayer, CameraMovesInStepsAndIsGivenBackAtTheEnd) {
    // The press at frame 20 leaves room for the four steps and for some frames after them, so the
    // camera's rest on its target can be seen too.
    SceneGame s(Tap(20, "RETURN"));
    s.h.dir.Write("s.txt", "@CamMove,100,220,-200,90,10,4\n@TXT,look\n");
    // A copy, because the scene changes the camera itself while it plays.
    const zv::HarborCamera before = s.g().camera;  // 0, 120, -200
    s.Play("s.txt");
    ASSERT_GE(s.cameraSeen.size(), 6u);
    // Four steps from 0 to 100 are 25 each for x, and y goes from 120 to 220 in the same steps, so
    // it is 145 after the first. That step is taken before the first frame is drawn, hence the
    // fourth entry is already on the target.
    EXPECT_FLOAT_EQ(s.cameraSeen[0][0], 25.0f);
    EXPECT_FLOAT_EQ(s.cameraSeen[0][1], 145.0f);
    EXPECT_FLOAT_EQ(s.cameraSeen[2][0], 75.0f);
    EXPECT_FLOAT_EQ(s.cameraSeen[3][0], 100.0f);
    EXPECT_FLOAT_EQ(s.cameraSeen[5][1], 220.0f) << "the move ends on its target";
    EXPECT_FLOAT_EQ(s.g().camera.x, before.x);
    EXPECT_FLOAT_EQ(s.g().camera.y, before.y);
    EXPECT_FLOAT_EQ(s.g().camera.yaw, before.yaw);
}

TEST(ScenePlayer, CameraMovesAtOnceBelowTwoFramesAndNotInScriptMode) {
    for (int scriptMode = 0; scriptMode < 2; ++scriptMode) {
        SceneGame s(Tap(5, "RETURN"));
        s.h.dir.Write("s.txt", "@CamMove,100,220,-200,90,10,1\n@TXT,look\n");
        s.Play("s.txt", zv::SceneNoOwner, scriptMode);
        ASSERT_FALSE(s.cameraSeen.empty());
        // With a single step the camera is on its target in the first frame. In script mode the
        // line is passed over and x stays at its start of 0.
        EXPECT_FLOAT_EQ(s.cameraSeen[0][0], scriptMode ? 0.0f : 100.0f);
    }
}

TEST(ScenePlayer, TheOpeningSceneNameIsClearedAndTheHarborCameraResetOnRequest) {
    SceneGame s(Tap(5, "RETURN"));
    s.h.dir.Write("op.txt", "@TXT,op\n");
    util::CopyText(s.g().mission.setup.openingScene, "op.txt");
    // Moves the camera away from its usual place so that the reset can be seen: the first frame
    // must have x 0 again and not 55.
    s.g().camera.x = 55.0f;
    // The last argument asks for the reset. Play passes 0 there, so this test calls PlayScene
    // itself.
    zv::PlayScene(s.g(), "op.txt", zv::SceneNoOwner, 0, 1);
    EXPECT_STREQ(s.g().mission.setup.openingScene, "");
    ASSERT_FALSE(s.cameraSeen.empty());
    EXPECT_FLOAT_EQ(s.cameraSeen[0][0], 0.0f);
}

// ---- picture, cover, sound ----

TEST(ScenePlayer, PicturesBlackCoverAndSoundEffects) {
    SceneGame s(Tap(5, "RETURN") + Tap(10, "RETURN"));
    // The empty file makes the Media folder exist. The picture is then written over it.
    s.h.dir.Write("Media/pic.png", "");
    ASSERT_TRUE(kit::headless::WriteBlackPng((s.h.dir.Path() / "Media/pic.png").string(), 100, 60));
    s.g().settings.SeVolume = 40;
    // Two seconds of sound outlast the few frames of this scene, so the effect is still playing
    // when the hook looks for it.
    s.h.dir.Write("se.wav", zvtest::MakeWav(2.0));
    // The first @SE names a file that does not exist. It must not keep the lines after it from
    // being carried out.
    s.h.dir.Write("s.txt",
                  "@ShowImg,Media\\pic.png,300,200,1\n@SE,Media\\nothing.wav\n@SE,se.wav\n@BGM,12\n@TXT,one\n@P\n"
                  "@ClearImg\n@TXT,two\n");
    std::vector<int> pictureDraws;
    int covers = 0;
    bool effectAtVolume = false;
    zv::SceneViewHooks().worldView = [&](zv::Game&) {
        for (int i = 0; i < 16; ++i) {
            // The slot the effect is loaded into is not known here, so the first sixteen are
            // searched for one playing at 40 * 2.55 = 102.
            const auto* info = s.backend().SoundInfo(i);
            if (info && info->used && info->playing && info->volume == 102) effectAtVolume = true;
        }
        for (const Op& op : s.backend().drawLog)
            if (op.kind == Op::Kind::Rect && op.colour == 0 && op.quad[0].x == 0 && op.quad[1].x == 800) ++covers;
        int n = 0;
        for (const Op& op : s.backend().drawLog)
            if (op.kind == Op::Kind::Quad && op.quad[0].x == 250 && op.quad[0].y == 170 && op.transparent) ++n;
        pictureDraws.push_back(n);
        s.backend().drawLog.clear();
    };
    s.Play("s.txt", zv::SceneBlackCover);
    ASSERT_GE(pictureDraws.size(), 8u);
    // Entry 1 is the first frame's drawing, since the call for entry 0 came before the scene had
    // drawn anything.
    EXPECT_EQ(pictureDraws[1], 1) << "centred on (300, 200)";
    EXPECT_EQ(pictureDraws.back(), 0) << "cleared";
    EXPECT_EQ(s.backend().LiveImages(), 0) << "the picture is released";
    // One less than the number of calls, because the first call has no frame before it to count.
    EXPECT_GE(covers, static_cast<int>(pictureDraws.size()) - 1) << "the black cover every frame";
    EXPECT_TRUE(effectAtVolume) << "the effect plays at the effect volume x 2.55";
}

}  // namespace
