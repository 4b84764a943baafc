// Fuzz target: arbitrary bytes through the text readers every data file and server message
// passes (tokenizer, number readers, Base64, first-line kind check, CP932 conversion).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "util/cp932.h"
#include "util/digest.h"
#include "util/path.h"
#include "util/text.h"

namespace {

// Sends each input through four groups of text helpers in turn, all of them working on the same
// unchanged bytes. Where a result has a property that can be stated, such as a size limit or a
// round trip, it is checked and a failure aborts. The other calls drop their result and only have
// to return.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_text: %s\n", what);
        std::abort();
    }
}

// The first byte picks the separators; the rest is the text.
void Tokenize(std::string_view data) {
    // A first byte of 'a' is 97, and 97 % 6 = 1 picks blank and tab.
    static const char* const kSeparators[] = {",", " \t", "\\,", "\x81\x41", "\x81\x41,", ""};
    if (data.empty()) return;
    const char* separators = kSeparators[static_cast<unsigned char>(data[0]) % 6];
    std::string line(data.substr(1));
    const std::string text(line.c_str());  // the tokenizer sees the text up to its first NUL
    // Runs after the copy above was taken, so the tokenizer works on the text as it arrived.
    util::SpaceEmptyFields(line);
    util::Tokenizer tokenizer;
    std::size_t total = 0;
    // The first call names the text and later ones pass null to go on in it, so `text` has to
    // outlive the loop.
    for (const char* f = tokenizer.Next(text.c_str(), separators); f; f = tokenizer.Next(nullptr, separators)) {
        const std::size_t length = std::strlen(f);
        Check(length > 0, "empty field");
        Check(util::FindAnyOf(std::string_view(f, length), separators) == std::string_view::npos,
              "field holds a separator");
        total += length;
        // Each field adds at least one byte, so a tokenizer that stopped advancing would fail here
        // instead of looping forever.
        Check(total <= text.size(), "fields longer than the text");
        util::ParseInt(f);
        util::ParseNumber(f);
    }
}

// The first line's first field, the way the ship and sea files are told apart.
void FirstLine(std::string_view data) {
    std::string bytes(data);
    std::FILE* file = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
    if (!file) return;
    util::LineReader reader(file);
    std::string line;
    // One reader serves all three limits, so each applies to whatever the previous read left. With
    // a limit of 7 a line may hold 6 bytes, and with 1 only an empty line passes.
    for (std::size_t limit : {std::size_t{1024}, std::size_t{7}, std::size_t{1}}) {
        if (!reader.Next(line, limit)) break;
        Check(line.size() < limit || line.empty(), "line over its limit");
        util::CutLineEnd(line);
        util::Tokenizer tokenizer;
        if (const char* field = tokenizer.Next(line.c_str(), ",")) {
            util::FindText(field, "zvShip");
            util::FindText(field, "zvSea");
        }
    }
    std::fclose(file);
}

void Encoding(std::string_view data) {
    const std::string utf8 = util::Cp932ToUtf8(data);
    const std::string back = util::Utf8ToCp932(utf8);
    std::string exact;
    util::Utf8ToCp932Exact(utf8, exact);
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{2}, data.size() / 2, data.size()}) {
        const std::size_t fit = util::FitBytes(data, capacity);
        Check(fit <= capacity && fit <= data.size(), "FitBytes too long");
    }
    char buffer[9];
    util::CopyText(buffer, data);
    std::string text(data);
    const std::size_t before = text.size();
    util::PopCharacter(text);
    // A CP932 character takes one or two bytes, so no other amount may go.
    Check(before == 0 || before - text.size() == 1 || before - text.size() == 2, "PopCharacter");
    util::IsHalfWidth(data);
    util::IsSafeGamePath(data);
    util::JoinPath(data, "x");
}

void Base64(std::string_view data) {
    util::Base64Decode(data);
    // Going through c_str() cuts the expected text at its first NUL: "ab", NUL, "cd" has to come
    // back as "ab".
    const std::string plain(std::string(data).c_str());
    Check(util::Base64Decode(util::Base64Encode(data)) == plain, "Base64 round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    Tokenize(data);
    FirstLine(data);
    Encoding(data);
    Base64(data);
    util::ParseInt(data);
    return 0;
}
