// A transport that never leaves the process: each request is recorded and answered by the test.
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "online/http.h"

namespace zvtest {

struct FakeAnswer {
    int code = 0;
    std::string body;  // what lands in "Data\tmp.dat"
};

class FakeTransport : public zv::HttpTransport {
public:
    struct Request {
        std::string host;
        int port;
        std::string bytes;
        int mode;
    };
    std::vector<Request> requests;
    std::vector<std::string> urls;
    // Answers by request (the latest is requests.back()); the default: nothing, as a dead server.
    std::function<FakeAnswer(const Request&)> answer = [](const Request&) { return FakeAnswer{zv::HttpNoAddressAccepted, ""}; };
    std::function<FakeAnswer(const std::string&)> answerUrl = [](const std::string&) { return FakeAnswer{0, ""}; };

    int SendHttpRequest(const std::string& host, int port, std::string_view request, int mode) override {
        requests.push_back({host, port, std::string(request), mode});
        const FakeAnswer a = answer(requests.back());
        Put(a.body);
        return a.code;
    }
    int FetchUrl(const std::string& url) override {
        urls.push_back(url);
        const FakeAnswer a = answerUrl(url);
        Put(a.body);
        return a.code;
    }

    // The form body of a recorded post: the text between the blank line and the closing CR LF.
    static std::string Body(const Request& r) {
        const auto at = r.bytes.find("\r\n\r\n");
        std::string body = r.bytes.substr(at + 4);
        return body.substr(0, body.size() - 2);
    }

private:
    static void Put(const std::string& body) {
        std::ofstream out("Data/tmp.dat", std::ios::binary | std::ios::trunc);
        out << body;
    }
};

}  // namespace zvtest
