// PBKDF2-HMAC-SHA256 with a random salt per account; failures counted per account and per address.
#include "passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zvs {

namespace {

// Hashes password digests with a slow salted function and makes repeated failures wait.
// SetPassword and CheckPassword both go through Derive, so the same text, salt and iteration count
// give the same bytes. Throttle keeps a failure count and a lock time per key under one mutex.
// Locked only reads, so the caller has to report outcomes through Failed and Succeeded.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Derive(const std::string& md5_text, const std::string& salt, int iterations) {
    // Hex digits may come in either case; lowering them makes both spellings yield one hash.
    std::string key = Lower(md5_text);
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(key.data(), static_cast<int>(key.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

}  // namespace

void SetPassword(Account& account, const std::string& md5_text, int iterations) {
    std::string salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for a salt");
    account.salt = salt;
    // The count is stored with the account, so hashes made under another setting can still be
    // checked.
    account.iterations = std::max(1, iterations);
    account.hash = Derive(md5_text, salt, account.iterations);
}

bool CheckPassword(const Account& account, const std::string& md5_text) {
    // The length must be tested first, because the comparison below reads 32 bytes of the stored
    // hash.
    if (account.hash.size() != kHashBytes || account.iterations < 1) return false;
    std::string hash = Derive(md5_text, account.salt, account.iterations);
    return CRYPTO_memcmp(hash.data(), account.hash.data(), kHashBytes) == 0;
}

bool Throttle::Locked(const std::string& key, std::int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.locked_until > now;
}

void Throttle::Failed(const std::string& key, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // Runs before the entry is looked up, as it may erase entries. It relies on the lock held
    // here; taking the mutex again would deadlock.
    Forget(now);
    Entry& entry = entries_[key];
    entry.failures = std::min(entry.failures + 1, 64);
    entry.last = now;
    int over = entry.failures - options_.free_failures;
    if (over > 0) {
        std::int64_t wait = options_.base_lock_seconds;
        // With the defaults the 6th failure waits 2 seconds, the 7th 4, the 8th 8; the 15th would
        // reach 1024 and is cut to 900. Stopping at the cap also keeps wait from overflowing.
        for (int i = 1; i < over && wait < options_.max_lock_seconds; ++i) wait *= 2;
        entry.locked_until = now + std::min(wait, options_.max_lock_seconds);
    }
}

void Throttle::Succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

// Entries quiet for a day go, so the table cannot grow without bound.
void Throttle::Forget(std::int64_t now) {
    if (entries_.size() < 10000) return;
    for (auto it = entries_.begin(); it != entries_.end();)
        it = (now - it->second.last > 86400) ? entries_.erase(it) : std::next(it);
}

}  // namespace zvs
