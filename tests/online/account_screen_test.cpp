// The account screen driven by scripted clicks and typing: creating an account and logging in, the
// checks on the typed ID and password, the server's refusals shown as they come, the switch between
// the two modes, the remember boxes and leaving without an account.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/game.h"
#include "harbor/harbor_fixture.h"
#include "online/account_screen.h"
#include "online/server_answer.h"
#include "support/script.h"

namespace {

using zvtest::HarborGame;
using zvtest::Click;
using zvtest::Tap;
using zvtest::Type;

// Clicks the field, types `text` and ends typing with Enter.
std::string Fill(int frame, const zv::Rect& field, const std::string& text) {
    // One call takes up frames `frame` to `frame` + 6, so calls ten frames apart do not run into
    // each other.
    return Click(frame, field) + Type(frame + 4, text) + Tap(frame + 6, "RETURN");
}

// The expected texts are compared whole with the messages the game showed; the bar marks a line
// break inside a message.
const char* const kIntro =
    "Qoz! IDを作成して下さい。|Qoz! IDとは、オンラインで|プレイする際に必要な物です。|今後他にもQoz! IDを利用した|"
    "ゲームを公開するかもしれません。";
const char* const kOpenPage = "Qoz! IDに関する詳しい情報は|詳細はWebサイトに記載しています。|Webサイトを開きますか？";
const char* const kAskCreate = "この設定でIDを作成して|よろしいですか？";
const char* const kCreated = "Qoz! IDを作成しました。";
const char* const kNoName = "名前を入力して下さい。|最低１文字は入力して下さい。";
const char* const kNoPassword = "パスワードを入力して下さい。";
const char* const kLogInFailed = "正常に接続出来ませんでした。|再度ログインして下さい。";
const char* const kToLogIn = "別の作成済みIDでログインしますか？";
const char* const kLeaveCreate = "IDの新規作成を取り止めますか？|ログインしていない場合|通信を使った機能を|使用出来ません。";
const char* const kLeaveLogIn = "ログインを取り止めますか？|ログインしていない場合|通信を使った機能を|使用出来ません。";

// The defaulted comparison lets a test compare the whole list of calls at once, order included.
struct Call {
    std::string what, id, password;
    bool operator==(const Call&) const = default;
};

// A server that answers each call from a list: its code and the UTF-8 text left in "Data\tmp.dat".
struct FakeServer {
    // Only a reference, so the game must outlive this server.
    HarborGame& h;
    std::deque<std::pair<int, std::string>> replies;
    std::vector<Call> calls;

    // Records the call before answering it, so a refused one is also listed. When the replies have
    // run out it answers with code 1 and an empty body, which counts as a failure.
    int Answer(zv::Game& g, const char* what, const std::string& id, const std::string& password) {
        calls.push_back({what, id, password});
        auto [code, body] = replies.empty() ? std::pair<int, std::string>{1, ""} : replies.front();
        if (!replies.empty()) replies.pop_front();
        h.hg.dir.Write("Data/tmp.dat", body);
        // Only a successful log-in fills in the account here. After "create" nothing is set, so
        // the ID and LoggedIn that the tests then find must come from the account screen.
        if (code == 0 && std::string(what) == "login") {
            util::CopyText(g.settings.OnlineId, id);
            util::CopyText(g.settings.OnlinePassword, password);
            g.run.LoggedIn = 1;
        }
        return code;
    }
    zv::AccountCalls Calls() {
        zv::AccountCalls c;
        // The callbacks keep a pointer to this object, so it has to stay in place for as long as
        // the screen may call them.
        c.createAccount = [this](zv::Game& g, const std::string& id, const std::string& pw) {
            return Answer(g, "create", id, pw);
        };
        c.logIn = [this](zv::Game& g, const std::string& id, const std::string& pw) { return Answer(g, "login", id, pw); };
        return c;
    }
};

TEST(AccountScreen, CreatingAndLoggingIn) {
    const zv::AccountLayout l = zv::LayoutAccount();
    // The ID is typed in frames 10 to 16 and the password in 20 to 26, so the cases can click from
    // frame 30 on.
    const std::string filled = Fill(10, l.idField, "Kaze") + Fill(20, l.passwordField, "abcd");
    struct Case {
        const char* name;
        int mode;
        std::string script;
        std::deque<int> answers;                        // the yes/no questions, in order
        std::deque<std::pair<int, std::string>> replies;  // the server's
        bool result;
        std::vector<std::string> messages;
        std::vector<Call> calls;
        std::string id;  // OnlineId afterwards
    } const cases[] = {
        {"an account is made", zv::AccountCreate, filled + Click(30, l.submit), {zv::AnswerNo, zv::AnswerYes},
         {{0, "UserAdd OK\n"}}, true, {kIntro, kOpenPage, kAskCreate, kCreated}, {{"create", "Kaze", "abcd"}}, "Kaze"},
        {"no to the question sends nothing", zv::AccountCreate,
         filled + Click(30, l.submit) + Click(40, l.back), {zv::AnswerNo, zv::AnswerNo, zv::AnswerYes}, {}, false,
         {kIntro, kOpenPage, kAskCreate, kLeaveCreate}, {}, ""},
        {"the server's refusal is shown as it comes, and the player stays", zv::AccountCreate,
         filled + Click(30, l.submit) + Click(40, l.back), {zv::AnswerNo, zv::AnswerYes, zv::AnswerYes},
         {{1, zvtest::U8(u8"そのIDは使用されています。\r\n2行目\r\n")}}, false,
         {kIntro, kOpenPage, kAskCreate, "そのIDは使用されています。", kLeaveCreate}, {{"create", "Kaze", "abcd"}}, ""},
        {"an empty ID is refused and typing goes on in it", zv::AccountCreate,
         Fill(20, l.passwordField, "abcd") + Click(30, l.submit) + Type(40, "K") + Tap(42, "RETURN") +
             Click(50, l.submit),
         {zv::AnswerNo, zv::AnswerYes}, {{0, "UserAdd OK\n"}}, true, {kIntro, kOpenPage, kNoName, kAskCreate, kCreated},
         {{"create", "K", "abcd"}}, "K"},
        {"three characters are too short a password, four will do", zv::AccountLogIn,
         Fill(10, l.idField, "Kaze") + Fill(20, l.passwordField, "abc") + Click(30, l.submit) + Type(40, "d") +
             Tap(42, "RETURN") + Click(50, l.submit),
         {}, {{0, "UserUpdeat1 OK\n"}}, true, {kNoPassword}, {{"login", "Kaze", "abcd"}}, "Kaze"},
        {"a failed log-in with an empty answer", zv::AccountLogIn,
         Fill(10, l.idField, "Kaze") + Fill(20, l.passwordField, "abcd") + Click(30, l.submit) + Click(40, l.back),
         {zv::AnswerYes}, {{1, ""}}, false, {kLogInFailed, kLeaveLogIn}, {{"login", "Kaze", "abcd"}}, ""},
        {"switching to log-in", zv::AccountCreate, filled + Click(30, l.toggle) + Click(40, l.submit),
         {zv::AnswerNo, zv::AnswerYes}, {{0, "UserUpdeat1 OK\n"}}, true, {kIntro, kOpenPage, kToLogIn},
         {{"login", "Kaze", "abcd"}}, "Kaze"},
        {"enter on the button under the cursor acts like a click", zv::AccountLogIn,
         Fill(10, l.idField, "A") + Fill(20, l.passwordField, "wxyz") + "30 mouse " + std::to_string(l.submit.x + 5) +
             " " + std::to_string(l.submit.y + 5) + "\n" + Tap(32, "RETURN"),
         {}, {{0, "UserUpdeat1 OK\n"}}, true, {}, {{"login", "A", "wxyz"}}, "A"},
        {"the password takes half-width characters only, eight at most", zv::AccountLogIn,
         Fill(10, l.idField, "A") + Fill(20, l.passwordField, zvtest::U8(u8"ab全cdefghij")) + Click(30, l.submit),
         {}, {{0, "UserUpdeat1 OK\n"}}, true, {}, {{"login", "A", "abcdefgh"}}, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh game, so no settings or log-in carry over. The Escape at frame
        // 300 is there for a screen that fails to close by itself; the frame count checked at the
        // end shows that it was not needed.
        HarborGame h(c.script + Tap(300, "ESCAPE"));
        // In create mode the first answer goes to the question about opening the web page, and the
        // next to the one about creating the ID. Log-in mode asks neither, so its lists are empty
        // unless the player leaves.
        h.answers = c.answers;
        FakeServer server{h, c.replies, {}};
        EXPECT_EQ(zv::AccountScreen(h.g(), c.mode, server.Calls()), c.result);
        // Of a server's refusal only the first line is expected: the text with "2行目" on its second
        // line is shown without it and without the line break.
        EXPECT_EQ(h.messages, c.messages);
        // The password here is what the field really took. "ab全cdefghij" loses its full-width
        // character, which leaves ten, and is then cut to eight: "abcdefgh". After the refusal of
        // "abc" the typed "d" is added to it, giving "abcd".
        EXPECT_EQ(server.calls, c.calls);
        EXPECT_EQ(std::string(h.g().settings.OnlineId), c.id);
        // Being logged in goes with the result in both modes: making an account also logs the
        // player in, and leaving or a refusal does not.
        EXPECT_EQ(h.g().run.LoggedIn, c.result ? 1 : 0);
        EXPECT_LT(h.hg.kit().FrameCount(), 200u);
    }
}

TEST(AccountScreen, TheFieldsStartWithTheRememberedAccountAndTheBoxesToggle) {
    const zv::AccountLayout l = zv::LayoutAccount();
    // Nothing is typed in this script, so whatever reaches the server was in the fields from the
    // start. One box is clicked once and the other twice.
    HarborGame h(Click(10, l.rememberId) + Click(20, l.rememberPassword) + Click(30, l.rememberPassword) +
                 Click(40, l.submit));
    util::CopyText(h.g().settings.OnlineId, "Umi");
    util::CopyText(h.g().settings.OnlinePassword, "secret12x");  // longer than the field: its first 8 bytes
    FakeServer server{h, {{0, "UserUpdeat1 OK\n"}}, {}};
    EXPECT_TRUE(zv::AccountScreen(h.g(), zv::AccountLogIn, server.Calls()));
    EXPECT_EQ(server.calls, (std::vector<Call>{{"login", "Umi", "secret12"}}));
    // One click turned the ID box on, while two clicks brought the password box back to off.
    EXPECT_EQ(h.g().settings.SaveId, 1);
    EXPECT_EQ(h.g().settings.SavePw, 0);
}

TEST(AccountScreen, AMadeAccountIsWrittenToTheSettingsUnderTheRememberBoxes) {
    const zv::AccountLayout l = zv::LayoutAccount();
    // Only the ID box is ticked, at frame 5 before any typing; the password box is left as it was.
    HarborGame h(Click(5, l.rememberId) + Fill(10, l.idField, "Kaze") + Fill(20, l.passwordField, "abcd") +
                 Click(30, l.submit));
    // No to opening the web page, then yes to creating the ID.
    h.answers = {zv::AnswerNo, zv::AnswerYes};
    FakeServer server{h, {{0, "UserAdd OK\n"}}, {}};
    EXPECT_TRUE(zv::AccountScreen(h.g(), zv::AccountCreate, server.Calls()));
    // Reads the file back from disk, which shows that the screen itself saved the settings and did
    // not just change them in memory.
    const std::string file = h.hg.dir.Read("Data/Data.txt");
    EXPECT_NE(file.find("Kaze"), std::string::npos) << file;
    EXPECT_EQ(file.find("abcd"), std::string::npos) << "the password never goes into the settings file";
}

TEST(AccountScreen, ServerAnswerFirstLineConvertsTheAnswer) {
    HarborGame h;
    std::string line;
    EXPECT_FALSE(zv::ServerAnswerFirstLine(line)) << "no answer file";
    // The answer arrives as UTF-8, while the expected strings are plain literals in the program's
    // own encoding, so a match shows that the text was converted.
    h.hg.dir.Write("Data/tmp.dat", zvtest::U8(u8"パスワードが違います。\nUserUpdeat1 NG\n"));
    ASSERT_TRUE(zv::ServerAnswerFirstLine(line));
    EXPECT_EQ(line, "パスワードが違います。");
    // The whole converted answer is left in a second file, including the line that is not
    // returned.
    EXPECT_EQ(h.hg.dir.Read("Data/tmp2.dat"), "パスワードが違います。\nUserUpdeat1 NG\n");
    // An answer without any line break is still accepted, but the line is cut: of 1500 bytes 1023
    // remain.
    h.hg.dir.Write("Data/tmp.dat", std::string(1500, 'a'));
    ASSERT_TRUE(zv::ServerAnswerFirstLine(line));
    EXPECT_EQ(line.size(), 1023u);
}

}  // namespace
