/*
 * Builds the web requests from the game's CP932 text and turns the server's UTF-8 answers back
 * into it. The request builders return a complete HTTP/1.0 message as a string and send nothing
 * themselves. They expect text that is already converted, so ToUtf8 and, for form bodies,
 * PercentEncode come first. Saved answers are searched for a confirmation line or rewritten as
 * CP932 files. Nothing is remembered between calls; what lasts is in the files.
 */
#include "online/web_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "online/http.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zv {
namespace {

constexpr std::size_t kLineBytes = 1023;
constexpr std::size_t kSectionBytes = 1024;  // one formatted section of an upload, terminator included
constexpr std::size_t kFolderBytes = 259;

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The capacity includes a terminator, so 1024 keeps 1023 bytes. It must be at least 1, or the
// subtraction wraps round.
std::string Cut(std::string text, std::size_t capacity) {
    if (text.size() > capacity - 1) text.resize(capacity - 1);
    return text;
}

// This is the boundary named in MultipartHead's header with two more dashes in front, as the
// multipart format asks. The closing line adds two dashes at the end, so all three strings must
// change together.
const char kBoundaryLine[] = "-----------------------------Zel_boundary";
const char kClosing[] = "\r\n-----------------------------Zel_boundary--\r\n\r\n";
constexpr std::size_t kClosingCounted = sizeof kClosing - 1 - 4;  // 45: without the last CR LF CR LF

std::string PartHead(std::string_view field, std::string_view file) {
    std::string s = std::string(kBoundaryLine) + "\r\nContent-Disposition: form-data; name=\"" + std::string(field) +
                    "\"; filename=\"" + std::string(file) + "\"\r\nContent-Type: text/plain\r\n\r\n";
    return Cut(std::move(s), kSectionBytes);
}

std::string TextFields(std::string_view name, std::string_view title, std::string_view data) {
    std::string s;
    // Each field opens with the CR LF that ends whatever stands before it, so the fields can
    // follow directly on raw file bytes.
    auto field = [&](const char* key, std::string_view value) {
        s += "\r\n";
        s += kBoundaryLine;
        s += "\r\nContent-Disposition: form-data; name=\"";
        s += key;
        s += "\"\r\n\r\n";
        s += value;
    };
    field("name", name);
    field("title", title);
    field("data", data);
    // ImageUploadRequest puts another part head right after the fields, and a part head has no
    // line break of its own in front.
    s += "\r\n";
    // The limit covers the three fields together, not each one. The callers take the content
    // length from the cut text.
    return Cut(std::move(s), kSectionBytes);
}

std::string MultipartHead(std::string_view host, std::size_t contentLength, const std::string& firstPart) {
    char head[512];
    // The host view need not end in a NUL, so its length is given, limited to 255 bytes; with that
    // the longest head stays under the 512 of the buffer.
    std::snprintf(head, sizeof head,
                  "POST /%s HTTP/1.0\r\nHost: %.*s\r\nUser-Agent: Zelvane %d\r\nContent-Type: multipart/form-data; "
                  "boundary=---------------------------Zel_boundary\r\nContent-Length: %d\r\n\r\n",
                  "zelbbs.php", static_cast<int>(std::min<std::size_t>(host.size(), 255)), host.data(), ClientVersion,
                  static_cast<int>(contentLength));
    return head + firstPart;
}

}  // namespace

void PercentEncode(const char* source, char* dest, std::size_t capacity) {
    if (!dest || capacity == 0) return;
    std::size_t out = 0;
    auto put = [&](char c) {
        // One byte is always kept for the terminator: a capacity of 4 just holds "%E3".
        if (out + 1 >= capacity) return false;
        dest[out++] = c;
        return true;
    };
    static const char kHex[] = "0123456789ABCDEF";
    // A null source gives an empty string. Bytes outside the unreserved set become a percent sign
    // and two upper-case hex digits, so a space is written "%20" and not "+".
    for (const char* p = source; p && *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        bool fits;
        if (Unreserved(c)) {
            fits = put(static_cast<char>(c));
        } else {
            fits = put('%') && put(kHex[c >> 4]) && put(kHex[c & 15]);
        }
        if (!fits) break;
    }
    dest[out] = '\0';
}

std::string PercentEncode(std::string_view source, std::size_t capacity) {
    if (capacity == 0) return {};
    // The copy supplies the terminator that the pointer version reads up to, which also means that
    // a NUL inside the source ends the text there.
    std::string src(source);
    std::unique_ptr<char[]> buffer(new char[capacity]);
    PercentEncode(src.c_str(), buffer.get(), capacity);
    return buffer.get();
}

std::string ToUtf8(std::string_view cp932) { return cp932.empty() ? std::string() : util::Cp932ToUtf8(cp932); }

std::string Utf8ToLocal(std::string_view utf8) { return util::Utf8ToCp932(utf8); }

int ConvertUtf8File(std::string_view source, std::string_view destination) {
    std::string bytes;
    // The source is read completely before the destination is opened, so an unreadable source
    // leaves the destination untouched. An empty source makes an empty file and still gives 0.
    if (!util::ReadWholeFile(source, bytes)) return -1;
    const std::string local = Utf8ToLocal(bytes);
    std::FILE* out = util::OpenFile(destination, "wb");
    if (!out) return -2;
    if (!local.empty()) std::fwrite(local.data(), 1, local.size(), out);
    std::fclose(out);
    return 0;
}

int FindResponseLine(std::string_view marker, std::string_view file) {
    std::FILE* f = util::OpenFile(file, "rb");
    if (!f) return -1;
    // A line longer than the buffer goes on as the next line, as the server's answers were always read.
    int result = 1;
    const std::string key(marker);
    char line[kLineBytes + 1];
    while (std::fgets(line, sizeof line, f)) {
        // Only the start of the line is compared, so a CR LF or further text after the marker does
        // no harm. An empty marker would match the first line.
        if (std::strncmp(line, key.c_str(), key.size()) == 0) {
            result = 0;
            break;
        }
    }
    std::fclose(f);
    return result;
}

bool ClearFolder(std::string_view folder) {
    if (folder.size() > kFolderBytes || !util::DirectoryExists(folder)) return false;
    for (const util::DirEntry& e : util::ListDirectory(folder)) {
        // Subfolders and their contents stay. The first file that cannot be removed ends the work,
        // with the files after it still there.
        if (!e.isFile) continue;
        if (!util::RemoveFile(util::JoinPath(folder, e.name))) return false;
    }
    return true;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Refusing separators and the colon keeps the name to a single entry in the folder it is
    // joined to, without a drive or a subfolder.
    if (name.find_first_of("\\/:") != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    // A trail byte of a double-byte character may be '\'; such a name is refused as well.
    return util::IsSafeGamePath(name);
}

std::string BoardUploadRequest(std::string_view host, std::string_view name, std::string_view title,
                               std::string_view data, std::string_view fileBytes) {
    const std::string part = PartHead("upfile2", "G1.png");
    const std::string fields = TextFields(name, title, data);
    // The count must cover the same pieces that are appended below. The last four bytes of the
    // closing text are sent but not counted.
    const std::size_t length = part.size() + fileBytes.size() + fields.size() + kClosingCounted;
    std::string request = MultipartHead(host, length, part);
    request.append(fileBytes);
    request += fields;
    request += kClosing;
    return request;
}

std::string ImageUploadRequest(std::string_view host, std::string_view imageBytes, std::string_view name,
                               std::string_view title, std::string_view data, std::string_view fileBytes) {
    const std::string imagePart = PartHead("upfile", "G1.png");
    const std::string filePart = PartHead("upfile2", "zelbbs.dat");
    // The text fields go between the two files, so their final CR LF is what separates them from
    // the second part head.
    const std::string fields = TextFields(name, title, data);
    const std::size_t length =
        imagePart.size() + imageBytes.size() + fields.size() + filePart.size() + fileBytes.size() + kClosingCounted;
    std::string request = MultipartHead(host, length, imagePart);
    request.append(imageBytes);
    request += fields;
    request += filePart;
    request.append(fileBytes);
    request += kClosing;
    return request;
}

std::string FormPostRequest(std::string_view host, std::string_view path, std::string_view body) {
    std::string r = "POST /";
    r += path;
    r += " HTTP/1.0\r\nHost: ";
    r += host;
    // The length counts the body alone; the CR LF added after it is not part of the form data.
    r += "\r\nUser-Agent: Zelvane " + std::to_string(ClientVersion) +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n";
    r += body;
    r += "\r\n";
    return r;
}

std::string IpEchoRequest(std::string_view host) {
    // A GET has no body, so the blank line ends the request.
    return "GET /getip.php HTTP/1.0\r\nHost: " + std::string(host) + "\r\nUser-Agent: Zelvane " +
           std::to_string(ClientVersion) + "\r\n\r\n";
}

}  // namespace zv
