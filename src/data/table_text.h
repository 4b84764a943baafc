// Reading the game's table files (block and cannon lists): finding the file in the data folder,
// reading it whole within a size limit and walking its lines the way the game's line reader does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kit {
class Kit;
}

namespace zv {

constexpr std::size_t kTableLineBytes = 1024;        // line buffer: a reader takes 1023 bytes of a line
constexpr std::size_t kTableFileBytes = 16u << 20;   // larger table files are refused
constexpr int kTableRowLimit = 65536;                // rows past this are ignored

// Reads "<dataFolder>\<name>", or "Data\<name>" when that cannot be opened. 0 with the bytes in
// `out`; -1 when neither opens or the folder name is unsafe; -2 when the file is over the limit.
int ReadTableFile(std::string_view dataFolder, std::string_view name, std::string& out);

// Calls `row` with each line of `bytes` (cut at 1023 bytes without splitting a character,
// line end removed). Stops when `row` returns false.
void ForEachTableLine(std::string_view bytes, const std::function<bool(std::string& line)>& row);

// The first comma field of a line (empty fields skipped, as the game's tokenizer does).
std::string FirstField(std::string_view line);
// Rows whose first field is one of the table's tags, up to the row limit.
int CountTableRows(std::string_view bytes, bool (*isTag)(std::string_view tag));

// A number column: the decimal reader's value, but 0 for a missing field and for anything a float
// cannot hold ("nan", "inf", 1e39), which the tables treat like other non-numeric text.
float TableNumber(const char* field);

// The window is closing: loaders stop at once. False without a kit.
bool WindowClosing(kit::Kit* kit);

}  // namespace zv

namespace util {
class Tokenizer;
}

namespace zv {

// The columns of one table row, read one after another from the game's tokenizer. A fresh text
// given to the constructor restarts the tokenizer on it (as for a decoded row).
class Columns {
public:
    explicit Columns(util::Tokenizer& tok, const char* restart = nullptr) : tok_(tok), restart_(restart) {}
    const char* Next();             // nullptr once the row has run out
    std::string_view Text();        // "" once the row has run out
    int Int();                      // 0 for a missing or non-numeric field
    float Number();

private:
    util::Tokenizer& tok_;
    const char* restart_;
};

}  // namespace zv
