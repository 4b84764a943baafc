// The HTTP layer under the scripts: one clear body length per request, and a listen queue for a crowd.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "fixture.h"

namespace zvs::test {
namespace {

// Sends and reads what comes until the server closes; a reset after the answer (the server closes
// with our body unread) keeps what arrived.
std::string SendKeepingAnswer(int port, const std::string& bytes) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char chunk[1024];
        ssize_t n;
        while ((n = recv(fd, chunk, sizeof chunk, 0)) > 0) answer.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return answer;
}

TEST_F(ServerTest, ARequestWithTwoLengthsOrALengthThatIsNoNumberIsRefusedAndChangesNothing) {
    const std::string body = "name=Kaiten&pw=" + kPw + "&lip=192.168.0.10";
    const std::string size = std::to_string(body.size());
    // Each head would otherwise let the library read the whole, valid form (the first of two lengths,
    // or the number at the front) and create the account.
    for (const std::string& lengths : std::vector<std::string>{
             "Content-Length: " + size + "\r\nContent-Length: 10", "Content-Length: " + size + "\r\nContent-Length: " + size,
          "Content-Length: +" + size, "Content-Length: " + size + "abc", "Content-Length: " + size + ".0",
          "Content-Length: 0x" + size, "Content-Length: -" + size}) {
        std::string request = "POST /useradd.php HTTP/1.0\r\nHost: localhost\r\nUser-Agent: Zelvane 2015041803\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\n" +
                              lengths + "\r\n\r\n" + body + "\r\n";
        Answer answer = ParseAnswer(SendKeepingAnswer(server_->port(), request));
        if (answer.status != 0) EXPECT_EQ(answer.status, 400) << lengths;
        EXPECT_FALSE(storage_->FindAccount("Kaiten")) << lengths;
    }
    // One plain length, even with leading zeros, is read as it says.
    std::string request = "POST /useradd.php HTTP/1.0\r\nHost: localhost\r\nUser-Agent: Zelvane 2015041803\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 00" +
                          size + "\r\n\r\n" + body + "\r\n";
    EXPECT_EQ(server_->Send(request).status, 200);
    EXPECT_TRUE(storage_->FindAccount("Kaiten"));
}

// The listen queue of the server's socket, as "ss" shows it (Send-Q of a listening socket).
int ListenQueue(int port) {
    std::string command = "ss -ltnH 'sport = :" + std::to_string(port) + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512] = {};
    int queue = -1;
    if (std::fgets(line, sizeof line, pipe)) {
        char state[32];
        int received = 0;
        if (std::sscanf(line, "%31s %d %d", state, &received, &queue) != 3) queue = -1;
    }
    pclose(pipe);
    return queue;
}

TEST_F(ServerTest, TheListenQueueHoldsACrowdConnectingAtOnce) {
    int queue = ListenQueue(server_->port());
    if (queue < 0) GTEST_SKIP() << "\"ss\" is not available to read the listen queue";
    // Two hundred players connecting within a moment must not overflow it while the workers check passwords.
    EXPECT_GE(queue, 512);
}

}  // namespace
}  // namespace zvs::test
