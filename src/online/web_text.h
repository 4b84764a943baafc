// Helpers every request needs: the server's UTF-8 against the game's CP932, form-value escapes,
// the confirmation line in an answer, download folders and the board uploads' multipart bodies.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zv {

// Letters, digits and - . _ ~ as they are, every other byte as %XX (upper-case hex). At most
// capacity - 1 characters are written (an escape that does not fit whole is cut) and the output is
// always terminated; a null source gives the empty text.
void PercentEncode(const char* source, char* dest, std::size_t capacity);
std::string PercentEncode(std::string_view source, std::size_t capacity);

// CP932 to UTF-8; empty for an empty text.
std::string ToUtf8(std::string_view cp932);
// UTF-8 to CP932; what does not convert is dropped.
std::string Utf8ToLocal(std::string_view utf8);
// Reads a UTF-8 file and writes its CP932 form: 0; -1 the source cannot be read; -2 the
// destination cannot be made.
int ConvertUtf8File(std::string_view source, std::string_view destination);

// 0 when a line of the file (each read up to 1023 bytes with its line end) begins with `marker`
// (which may end in its own line feed, matching only a whole line); 1 when none; -1 no file.
int FindResponseLine(std::string_view marker, std::string_view file = "Data\\tmp.dat");

// Deletes every file of a folder and leaves its subfolders. False when the folder cannot be
// listed or a file cannot be deleted (the sweep stops there).
bool ClearFolder(std::string_view folder);

// A name that came from the server is used only when it is a plain file name: no drive, no
// separator, no "..", nothing that leaves the folder.
bool IsPlainFileName(std::string_view name);

// The multipart bodies of the board uploads, byte for byte, with their request head.
std::string BoardUploadRequest(std::string_view host, std::string_view name, std::string_view title,
                               std::string_view data, std::string_view fileBytes);
std::string ImageUploadRequest(std::string_view host, std::string_view imageBytes, std::string_view name,
                               std::string_view title, std::string_view data, std::string_view fileBytes);

// Template 1: the form post.
std::string FormPostRequest(std::string_view host, std::string_view path, std::string_view body);
// The IP echo's plain GET.
std::string IpEchoRequest(std::string_view host);

}  // namespace zv
