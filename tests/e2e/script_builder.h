// Writing input scripts by frame and preparing fresh copies of the game folder for runs of the
// real game.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Hard links of the built game folder: the game replaces the files it saves, never rewrites them.
inline void LinkCopy(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, error);
    if (!error) return;
    fs::remove_all(to, error);
    fs::copy(from, to, fs::copy_options::recursive);
}

class Script {
public:
    void Key(int f, const char* key, int hold = 1) {
        Add(f, std::string("key ") + key + " down");
        Add(f + hold, std::string("key ") + key + " up");
    }
    void Click(int f) {
        Add(f, "button left down");
        Add(f + 1, "button left up");
    }
    void Click(int f, int x, int y) {
        Add(f - 1, "mouse " + std::to_string(x) + " " + std::to_string(y));
        Click(f);
    }
    void Ctrl(int f, const char* key) {
        Add(f, "key LCONTROL down");
        Key(f + 1, key);
        Add(f + 3, "key LCONTROL up");
    }
    void Add(int f, const std::string& event) { events_.emplace_back(f, std::to_string(f) + " " + event); }
    std::string Text() const {
        std::vector<std::pair<int, std::string>> sorted = events_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string out;
        for (const auto& e : sorted) out += e.second + "\n";
        return out;
    }

private:
    std::vector<std::pair<int, std::string>> events_;
};

}  // namespace zvtest
