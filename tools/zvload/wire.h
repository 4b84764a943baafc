// zvload's wire: loopback addresses only, one request per connection, and the game's request bytes.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>

#include "forms.h"

namespace zvload {

using zvs::PercentEncode;

// A numeric loopback address (127.0.0.0/8, ::1; "localhost" reads as 127.0.0.1) with the port;
// nothing for any other host, so the tester can never be pointed at someone else's machine.
struct Target {
    sockaddr_storage address{};
    socklen_t size = 0;
    std::string host;  // as given, for the Host header and the report
    int port = 0;
};
std::optional<Target> LoopbackTarget(const std::string& host, int port);

enum class Outcome {
    Answered,      // a status line came back (the server then closed)
    Closed,        // closed or reset before any answer
    Refused,       // could not connect
    TimedOut,      // neither an answer nor a close within the timeout
};

struct Exchange {
    Outcome outcome = Outcome::Closed;
    int status = 0;    // when answered
    std::string head;  // status line and headers
    std::string body;
    double seconds = 0;  // connect to last byte
    std::string Header(const std::string& name) const;  // value of a header (any case), "" when absent
};

struct SendOptions {
    int timeout_seconds = 30;
    // Shut our side this long after sending when no answer has come yet, so a server waiting for bytes
    // that never come sees the end (-1: never). The server may drop its answer to a half-closed
    // connection, so requests it can answer are given time first.
    int half_close_after_ms = -1;
};

// Connects, sends all of `bytes`, reads until the server closes.
Exchange Send(const Target& target, const std::string& bytes, const SendOptions& options = {});

// The game's request bytes, as its HTTP/1.0 templates write them.
std::string FormPost(const std::string& host, const std::string& path, const std::string& body);
// The one-file board upload: the request file as "upfile2", then the "name", "title" and "data" fields.
std::string BoardUpload(const std::string& host, const std::string& request_file, const std::string& name,
                        const std::string& title, const std::string& data);
// The pieces of that upload, for the malformed ones.
extern const char* const kBoundary;   // in the Content-Type
extern const char* const kDelimiter;  // "--" + boundary, between the parts
std::string MultipartHead(const std::string& host, std::size_t length, const std::string& boundary);
std::string PartHead(const std::string& field, const std::string& file);
std::string TextFields(const std::string& name, const std::string& title, const std::string& data);

// The game's password digest text for the tester's accounts, and a digest of no particular file.
extern const char* const kPassword;
extern const char* const kDigest;
extern const char* const kAgent;  // the game's User-Agent

// Printable form of some bytes for a report: escapes, cut to `max` characters.
std::string Shown(const std::string& bytes, std::size_t max = 120);

}  // namespace zvload
