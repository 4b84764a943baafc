// A server over a fresh SQLite file with a clock the test moves, and the game's account and room calls.
#pragma once

#include <gtest/gtest.h>

#include <atomic>

#include "harness.h"

namespace zvs::test {

// Gives each test its own folder, database, clock and running server, and wraps the game's calls
// so that a test deals with field values and parsed answers. Requests go through the real socket,
// while the storage stays open to the test for direct checks. The server calls back into the
// fixture for the time, so moving the clock takes effect at its next reading.
constexpr std::int64_t kStart = 1797552000;  // 2026-12-18 00:00 UTC
const std::string kPw = "5f4dcc3b5aa765d61d8327deb882cf99";
const std::string kOtherPw = "0cc175b9c0f1b6a831c399e269772661";
const std::string kDigest = "00112233445566778899aabbccddeeff";

class ServerTest : public testing::Test {
protected:
    ServerTest() : storage_(OpenSqliteStorage(dir_.path() + "/zelvane.db")) {
        ServerOptions options;
        options.data_dir = dir_.path();
        options.password_iterations = 1000;
        options.clock = [this] { return now_.load(); };
        // The body limit is well above the sea and picture limits, so an oversized picture can
        // reach its own check.
        options.max_body = 64 * 1024;
        options.max_sea = 16 * 1024;
        options.max_image = 8 * 1024;
        server_ = std::make_unique<LiveServer>(*storage_, options);
    }

    Answer Post(const std::string& path, const std::string& body, const std::string& source = "127.0.0.1") {
        return server_->Send(FormPost(path, body), source);
    }
    Answer Account(const std::string& script, const std::string& name, const std::string& pw,
                   const std::string& source = "127.0.0.1") {
        return Post(script, "name=" + PercentEncode(name) + "&pw=" + pw + "&lip=192.168.0.10", source);
    }
    Answer AddRoom(const std::string& rname, const std::string& cname, const std::string& sea,
                   const std::string& source = "127.0.0.1") {
        return Post("zelroomadd.php", "rname=" + PercentEncode(rname) + "&mname=" + PercentEncode("Sea 1") +
                                          "&pnum=1&plnum=4&lip=192.168.0.10&cname=" + PercentEncode(cname) +
                                          "&md5_sea=" + kDigest + "&md5_BL=" + kDigest + "&md5_CL=" + kDigest +
                                          "&fdata=" + PercentEncode(sea),
                    source);
    }
    std::string RoomList() { return Post("zelroomget.php", "").body; }

    // The order of these members matters. The folder must exist before the database opens in it,
    // and members are destroyed in reverse: the server stops first, then the storage it refers to
    // closes, and the folder goes last.
    TempDir dir_;
    // Atomic because the test writes it while the server's threads read it.
    std::atomic<std::int64_t> now_{kStart};
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<LiveServer> server_;
};

}  // namespace zvs::test
