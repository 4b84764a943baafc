// zvtool boards and rooms: the server's lists as the game reads them, in JSON, run in-process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/script.h"
#include "support/temp_dir.h"
#include "tool_run.h"

namespace {

using zvtest::Tool;
using zvtest::U8;
using Result = zvtest::ToolResult;

// The boards command finds its default file by itself, while rooms is given a path.
TEST(ZvtoolNetFiles, BoardsAndRooms) {
    zvtest::TempDir dir;
    // Plain literals here are CP932, as the game's converted copies are.
    dir.Write("Data/Net/zelbbs.dat",
              "@Title,2026/12/18 07:00,-,5,港の噂\r\n@User,Kaze\r\n@cnt,1\r\n一行目\r\n二行目\r\n");
    // Kept out of the default place on purpose: the bare rooms command among the failures below
    // counts on finding no file there.
    dir.Write("Data/rooms.dat",
              "RoomName,艦隊戦\r\nmName,北の海\r\npnum,2\r\nplnum,4\r\ncip,10.0.0.5\r\nclip,192.168.1.2\r\n"
              "cName,Kaze\r\nState,1\r\nmd5_sea,0123456789abcdef0123456789abcdef\r\nVer,Zelvane 2015041803\r\n"
              "fName,0011223344556677\r\n");
    const Result boards = Tool({"boards"});
    ASSERT_EQ(boards.code, 0) << boards.err;
    const auto b = nlohmann::json::parse(boards.out);
    ASSERT_EQ(b.size(), 1u);
    // The number and the title are the third and fourth values of the @Title line, after the date
    // and the dash.
    EXPECT_EQ(b[0]["number"], 5);
    EXPECT_EQ(b[0]["title"], U8(u8"港の噂"));
    EXPECT_EQ(b[0]["poster"], "Kaze");
    // The text lines after @cnt become one string each. The parentheses around the vector keep the
    // macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(b[0]["body"], (std::vector<std::string>{U8(u8"一行目"), U8(u8"二行目")}));

    const Result rooms = Tool({"rooms", "Data\\rooms.dat"});
    ASSERT_EQ(rooms.code, 0) << rooms.err;
    const auto r = nlohmann::json::parse(rooms.out);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["room"], U8(u8"艦隊戦"));
    EXPECT_EQ(r[0]["mission"], U8(u8"北の海"));
    // pnum gives the players present and plnum the limit, two names that are easy to swap; the
    // values 2 and 4 differ so that a swap shows.
    EXPECT_EQ(r[0]["players"], 2);
    EXPECT_EQ(r[0]["limit"], 4);
    // Here cip gives the address and clip the lanAddress.
    EXPECT_EQ(r[0]["address"], "10.0.0.5");
    EXPECT_EQ(r[0]["lanAddress"], "192.168.1.2");
    EXPECT_EQ(r[0]["state"], 1);
    EXPECT_EQ(r[0]["file"], "0011223344556677");

    // A list that cannot be read gives 1; an extra argument or an unknown option gives 2.
    const struct {
        std::vector<std::string> args;
        int code;
    } failures[] = {
        {{"rooms"}, 1},                  // no Data\Net\ZelRoom.dat
        {{"boards", "../x.dat"}, 1},     // outside the game folder
        {{"boards", "a", "b"}, 2},
        {{"rooms", "--all"}, 2},
    };
    for (const auto& f : failures) {
        EXPECT_EQ(Tool(f.args).code, f.code) << f.args[0] << " " << f.args.back();
    }
}

}  // namespace
