// The desktop's per-user password store (the secret service through libsecret). The game keeps the
// remembered account password here and never in its own files.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kit {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // False when no store answers (no desktop session) or it refused.
    virtual bool Store(std::string_view id, std::string_view password) = 0;
    // False when nothing is stored for the ID or no store answers.
    virtual bool Lookup(std::string_view id, std::string& password) = 0;
    // Forgets every password the game stored. False when no store answers.
    virtual bool RemoveAll() = 0;
};

// The desktop's store. IDs and passwords are the game's CP932 bytes; they are kept as UTF-8.
std::unique_ptr<CredentialStore> MakeDesktopCredentialStore();

// A store in memory, for tests and for runs that must not touch the desktop's store.
class MemoryCredentialStore final : public CredentialStore {
public:
    bool Store(std::string_view id, std::string_view password) override;
    bool Lookup(std::string_view id, std::string& password) override;
    bool RemoveAll() override;

    bool available = true;  // false acts like a desktop without a store
    std::string storedId, storedPassword;
    bool hasEntry = false;
};

}  // namespace kit
