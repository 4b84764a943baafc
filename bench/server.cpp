// The game server's costs: reading a room registration and a picture upload, one log-in's password hash.
#include <benchmark/benchmark.h>

#include <string>

#include "forms.h"
#include "passwords.h"
#include "server.h"

namespace {

std::string Encoded(std::size_t size) {
    std::string out;
    while (out.size() < size) out += "%40Ship%2C1%2C%E9%A7%86%0D%0A";
    return out;
}

// A room registration whose sea file has the given encoded size.
void BM_ParseRoomForm(benchmark::State& state) {
    std::string body = "rname=r&mname=m&pnum=1&plnum=4&lip=1.2.3.4&cname=c&md5_sea=00112233445566778899aabbccddeeff"
                       "&md5_BL=00112233445566778899aabbccddeeff&md5_CL=00112233445566778899aabbccddeeff&fdata=" +
                       Encoded(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(zvs::ParseForm(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_ParseRoomForm)->Arg(16 << 10)->Arg(1 << 20);

// The picture post of the image board with a picture of the given size.
void BM_ParseImageUpload(benchmark::State& state) {
    const std::string delimiter = "-----------------------------Zel_boundary";
    std::string body = delimiter + "\r\nContent-Disposition: form-data; name=\"upfile\"; filename=\"G1.png\"\r\n"
                                   "Content-Type: text/plain\r\n\r\n" +
                       std::string(static_cast<std::size_t>(state.range(0)), '\x7f') + "\r\n" + delimiter +
                       "\r\nContent-Disposition: form-data; name=\"upfile2\"; filename=\"zelbbs.dat\"\r\n"
                       "Content-Type: text/plain\r\n\r\n2\r\nt\r\np\r\nb\r\n\r\n" +
                       delimiter + "--\r\n\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(zvs::ParseMultipart(body, delimiter.substr(2)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_ParseImageUpload)->Arg(64 << 10)->Arg(2 << 20);

// One log-in's hash at the server's iteration count: the price of a guess.
void BM_PasswordCheck(benchmark::State& state) {
    zvs::Account account;
    zvs::SetPassword(account, "5f4dcc3b5aa765d61d8327deb882cf99", static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(zvs::CheckPassword(account, "5f4dcc3b5aa765d61d8327deb882cf99"));
}
BENCHMARK(BM_PasswordCheck)->Arg(zvs::ServerOptions{}.password_iterations)->Unit(benchmark::kMillisecond);

// The room list answer for the given number of rooms.
void BM_FormatRoomList(benchmark::State& state) {
    std::vector<zvs::Room> rooms(static_cast<std::size_t>(state.range(0)));
    for (auto& r : rooms) {
        r.rname = "room", r.mname = "mission", r.cname = "host", r.cip = "1.2.3.4", r.clip = "10.0.0.1";
        r.md5_sea = r.md5_bl = r.md5_cl = "00112233445566778899aabbccddeeff";
        r.version = "Zelvane 2015041803", r.file_name = "0123456789abcdef";
    }
    for (auto _ : state) benchmark::DoNotOptimize(zvs::FormatRoomList(rooms));
}
BENCHMARK(BM_FormatRoomList)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
