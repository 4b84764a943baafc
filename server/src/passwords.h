// Salted slow hashes of the client's password digest, and the brake on repeated failed log-ins.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "storage.h"

namespace zvs {

// Fills salt, hash and iterations of `account` from the client's 32-digit MD5 text.
void SetPassword(Account& account, const std::string& md5_text, int iterations);
// Constant-time comparison of the stored hash with the one the given text yields.
bool CheckPassword(const Account& account, const std::string& md5_text);

struct ThrottleOptions {
    int free_failures = 5;               // failures before any wait
    std::int64_t base_lock_seconds = 2;  // the first wait; doubles with each further failure
    std::int64_t max_lock_seconds = 900;
};

// Failed log-ins per key (an account name or an address): after `free_failures`, every attempt
// is refused until a lock window has passed; the window doubles with each failure, up to the cap.
class Throttle {
public:
    explicit Throttle(ThrottleOptions options) : options_(options) {}
    bool Locked(const std::string& key, std::int64_t now);
    void Failed(const std::string& key, std::int64_t now);
    void Succeeded(const std::string& key);

private:
    struct Entry {
        int failures = 0;
        std::int64_t locked_until = 0;
        std::int64_t last = 0;
    };
    void Forget(std::int64_t now);

    ThrottleOptions options_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace zvs
