// CP932 <-> UTF-8 through glibc iconv ("CP932": the Microsoft table with the NEC/IBM extensions),
// and byte-length helpers that walk the text one character at a time.
#include "util/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace util {
namespace {

// One pair of descriptors per thread, opened on first use.
class Converters {
public:
    Converters() {
        toUtf8_ = iconv_open("UTF-8", "CP932");
        toCp932_ = iconv_open("CP932", "UTF-8");
    }
    ~Converters() {
        if (toUtf8_ != Bad()) iconv_close(toUtf8_);
        if (toCp932_ != Bad()) iconv_close(toCp932_);
    }
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;

    static iconv_t Bad() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t ToUtf8() const { return toUtf8_; }
    iconv_t ToCp932() const { return toCp932_; }

private:
    iconv_t toUtf8_;
    iconv_t toCp932_;
};

Converters& ThreadConverters() {
    thread_local Converters converters;
    return converters;
}

// Length of the UTF-8 sequence starting at `s` (1 when it is not a well-formed lead).
std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t left) {
    std::size_t n = 1;
    if (s[0] >= 0xC2 && s[0] <= 0xDF) n = 2;
    else if (s[0] >= 0xE0 && s[0] <= 0xEF) n = 3;
    else if (s[0] >= 0xF0 && s[0] <= 0xF4) n = 4;
    if (n > left) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 1;
    }
    return n;
}

enum class OnBad { Question, Drop, Fail };

// Runs iconv over the whole input. Bad input is replaced by '?', skipped, or ends the conversion
// with false, depending on `onBad`. `skip` tells how many input bytes one bad character takes.
template <typename Skip>
bool Convert(iconv_t cd, std::string_view in, std::string& out, OnBad onBad, Skip skip) {
    out.clear();
    if (cd == Converters::Bad()) {
        std::fputs("cp932: iconv CP932 is not available\n", stderr);
        return false;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::string buffer(in.size() * 2 + 16, '\0');
    std::size_t used = 0;
    while (srcLeft > 0) {
        char* dst = buffer.data() + used;
        std::size_t dstLeft = buffer.size() - used;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = buffer.size() - dstLeft;
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // EILSEQ (bad or unrepresentable) or EINVAL (cut short at the end).
        if (onBad == OnBad::Fail) return false;
        const std::size_t n = errno == EINVAL ? srcLeft : skip(reinterpret_cast<unsigned char*>(src), srcLeft);
        src += n;
        srcLeft -= n;
        if (onBad == OnBad::Question) {
            if (used == buffer.size()) buffer.resize(buffer.size() * 2);
            buffer[used++] = '?';
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    buffer.resize(used);
    out = std::move(buffer);
    return true;
}

std::size_t SkipOneByte(const unsigned char*, std::size_t) { return 1; }

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    Convert(ThreadConverters().ToUtf8(), cp932, out, OnBad::Question, SkipOneByte);
    return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
    std::string out;
    Convert(ThreadConverters().ToCp932(), utf8, out, OnBad::Drop, Utf8SequenceLength);
    return out;
}

bool Utf8ToCp932Exact(std::string_view utf8, std::string& out) {
    if (!Convert(ThreadConverters().ToCp932(), utf8, out, OnBad::Fail, Utf8SequenceLength)) {
        out.clear();
        return false;
    }
    return true;
}

std::size_t CharacterLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

std::size_t FitBytes(std::string_view text, std::size_t capacity) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t n = CharacterLength(text, pos);
        if (pos + n > capacity) break;
        pos += n;
    }
    return pos;
}

void CopyText(char* dest, std::size_t size, std::string_view text) {
    if (!dest || size == 0) return;
    const std::size_t n = FitBytes(text, size - 1);
    if (n > 0) std::memcpy(dest, text.data(), n);  // an empty view may carry no data pointer at all
    dest[n] = '\0';
}

void PopCharacter(std::string& text) {
    std::size_t pos = 0, last = 0;
    while (pos < text.size()) {
        last = pos;
        pos += CharacterLength(text, pos);
    }
    text.resize(last);
}

bool IsHalfWidth(std::string_view text) {
    for (char c : text) {
        if (IsLeadByte(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace util
