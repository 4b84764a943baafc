// The secret-service password store and its in-memory stand-in.
#include "kit/credentials.h"

#include <libsecret/secret.h>

#include <cstdio>

#include "util/cp932.h"

namespace kit {
namespace {

// The schema is a static local, so the returned pointer stays valid for the whole run. An entry is
// found by two string attributes, app and id, and the null name ends the list.
const SecretSchema* AccountSchema() {
    static const SecretSchema schema = {
        "org.zelvane.Account",
        SECRET_SCHEMA_NONE,
        {
            {"app", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"id", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Takes over the error: it is printed and freed here, so callers must not touch it afterwards. A
// null error means the call went through.
bool Failed(GError* error, const char* what) {
    if (!error) return false;
    std::fprintf(stderr, "password store: %s: %s\n", what, error->message);
    g_error_free(error);
    return true;
}

class DesktopStore final : public CredentialStore {
public:
    bool Store(std::string_view id, std::string_view password) override {
        const std::string idUtf8 = util::Cp932ToUtf8(id);
        const std::string pwUtf8 = util::Cp932ToUtf8(password);
        GError* error = nullptr;
        // The attributes are name and value pairs closed by a null pointer; without it libsecret
        // would read past the arguments. Storing again under the same ID replaces the old
        // password.
        const gboolean ok = secret_password_store_sync(AccountSchema(), SECRET_COLLECTION_DEFAULT,
                                                       "Zelvane account", pwUtf8.c_str(), nullptr, &error,
                                                       "app", "zelvane", "id", idUtf8.c_str(), nullptr);
        // Failed runs first so that an error is always freed, whatever `ok` says.
        return !Failed(error, "store") && ok;
    }

    bool Lookup(std::string_view id, std::string& password) override {
        const std::string idUtf8 = util::Cp932ToUtf8(id);
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(AccountSchema(), nullptr, &error, "app", "zelvane", "id",
                                                   idUtf8.c_str(), nullptr);
        // An ID without an entry gives null and no error, so both are tested. `password` is left
        // untouched in either case.
        if (Failed(error, "lookup") || !found) return false;
        password = util::Utf8ToCp932(found);
        secret_password_free(found);
        return true;
    }

    bool RemoveAll() override {
        GError* error = nullptr;
        // Leaving out the id matches the entries of every ID. The call also returns false when
        // there was nothing to clear, so only an error counts as failure.
        secret_password_clear_sync(AccountSchema(), nullptr, &error, "app", "zelvane", nullptr);
        return !Failed(error, "clear");
    }
};

}  // namespace

std::unique_ptr<CredentialStore> MakeDesktopCredentialStore() { return std::make_unique<DesktopStore>(); }

// Holds a single entry: storing under a second ID replaces the first, whose lookup then fails.
bool MemoryCredentialStore::Store(std::string_view id, std::string_view password) {
    if (!available) return false;
    storedId = id;
    storedPassword = password;
    hasEntry = true;
    return true;
}

bool MemoryCredentialStore::Lookup(std::string_view id, std::string& password) {
    if (!available || !hasEntry || storedId != id) return false;
    password = storedPassword;
    return true;
}

bool MemoryCredentialStore::RemoveAll() {
    if (!available) return false;
    hasEntry = false;
    storedId.clear();
    storedPassword.clear();
    return true;
}

}  // namespace kit
