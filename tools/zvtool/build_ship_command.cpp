// zvtool build-ship: reads a UTF-8 text blueprint (name, note, a legend of block names, one plan
// grid per height), assembles the ship with the data folder's block table and writes its ship file.
//
// A blueprint's "layer N" is the height N (the game's row index: y = N x 30). Within a layer's grid
// the text row i is the game's layer i (x = i x 30) and the text column j the game's column j
// (z = j x 30): seen from above with the bow (column 15, the ship's heading) to the right.
#include "build_ship_command.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/game.h"
#include "kit/kit.h"
#include "data/block_table.h"
#include "ship/assembly.h"
#include "ship/figures.h"
#include "ship/ship_file.h"
#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zvtool {
namespace {

// Parses a text blueprint into a ship design, lets the game assemble it, writes the ship file and
// prints a JSON report. The block table is loaded first, because the legend turns block names into
// indices of that table. ParseBlueprint feeds the lines to a Reader, which fills a Blueprint and
// stops at the first Fault; only a complete blueprint gets as far as the kit and the game. The
// ship is then built, written and judged in slot 0. A legend character has to be defined above the
// first row that uses it.
constexpr std::size_t kBlueprintMaxBytes = 1u << 20;
// Blueprint angles are in degrees and the design stores radians: 90 becomes about 1.5708.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// What one legend character stands for: an index into the block table and a rotation in radians,
// which stays zero without a "rot" part.
struct LegendEntry {
    bool defined = false;
    int blockType = -1;
    float rotation[3] = {};
};

struct Blueprint {
    std::string name;  // CP932
    std::string note;  // CP932
    std::unique_ptr<zv::ShipDesign> design = std::make_unique<zv::ShipDesign>();
    // Counts the filled cells; Finish refuses a blueprint where it is still 0.
    int blocks = 0;
};

// A failure of one blueprint line: "<file>:<line>: <what>" (line 0: the whole file).
struct Fault {
    int line = 0;
    std::string what;
};

// A carriage return is stripped at the end only, which is enough for files with CRLF line ends. A
// line of nothing but blanks becomes empty.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// substr stops at the end of the text, so a line shorter than the prefix just compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A whole decimal integer, nothing else.
bool WholeInt(const std::string& text, int& value) {
    // Six digits give at most 999999, so stoi cannot throw for an overflow. Signs are refused by
    // the digit test below.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoi(text);
    return true;
}

// "a,b,c": three numbers (degrees).
bool ThreeNumbers(const std::string& text, float out[3]) {
    std::stringstream in(text);
    std::string part;
    int n = 0;
    while (std::getline(in, part, ',')) {
        part = Trim(part);
        // Testing n before the write keeps a fourth number from landing past the end of out. An
        // empty part, as in "1,,3", is refused too.
        if (n == 3 || part.empty()) return false;
        char* end = nullptr;
        const double v = std::strtod(part.c_str(), &end);
        if (*end != '\0' || !std::isfinite(v)) return false;
        out[n++] = static_cast<float>(v * kDegree);
    }
    return n == 3;
}

// The character of a legend or a grid: one printable ASCII byte that is not a blank, '.', '#' or '='.
bool LegendCharacter(unsigned char c) { return c > ' ' && c < 0x7F && c != '.' && c != '#' && c != '='; }

// The first UTF-8 character of `s` (for messages).
std::string FirstCharacter(std::string_view s) {
    // The lead byte of a UTF-8 character tells its length: 0xE3 falls in the three-byte range. The
    // length is cut to what is left of the text, which must not be empty.
    std::size_t n = 1;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    return std::string(s.substr(0, std::min(n, s.size())));
}

// Keeps the state that has to last from line to line: the legend, the current layer and row, and
// what was already given. It holds references, so the block table and the blueprint must outlive
// it.
class Reader {
public:
    Reader(const zv::BlockTable& blocks, Blueprint& out) : blocks_(blocks), out_(out) {}

    // Sorts a line by its form, and the order of the tests matters: keywords come first, then the
    // legend, and what is left counts as a grid row. False means that fault is filled in and
    // reading must stop.
    bool Line(int number, std::string_view raw, Fault& fault) {
        fault.line = number;
        std::string line = Trim(raw);
        // A byte order mark can only stand at the start of the file; left in place, it would hide
        // the keyword behind it.
        if (number == 1 && StartsWith(line, "\xEF\xBB\xBF")) line = Trim(line.substr(3));
        if (line.empty() || line[0] == '#') return true;
        if (StartsWith(line, "name:")) return Text(line.substr(5), out_.name, sawName_, 31, "name", fault);
        if (StartsWith(line, "note:")) return Text(line.substr(5), out_.note, sawNote_, 63, "note", fault);
        // A bare "layer" is caught here too, so that the complaint is about the missing number and
        // not about unknown blocks.
        if (StartsWith(line, "layer ") || line == "layer") return Layer(line.substr(5), fault);
        // Measured in whole UTF-8 characters, so a line such as "é = block" still counts as a
        // legend line and Legend can explain what is wrong. A grid row can't be mistaken for one,
        // because '=' is not allowed as a legend character.
        const std::size_t first = FirstCharacter(line).size();
        if (line.size() > first && Trim(line.substr(first)).starts_with('=')) return Legend(line, fault);
        if (layer_ < 0) {
            fault.what = "expected 'name:', 'note:', a legend line 'X = block' or 'layer N'";
            return false;
        }
        return GridRow(line, fault);
    }

    // Checks what can only be known at the end. Text accepts an empty "name:" line, which is
    // refused here; the note may be missing.
    bool Finish(Fault& fault) {
        fault.line = 0;
        if (!sawName_ || out_.name.empty()) fault.what = "no 'name:' line";
        else if (out_.blocks == 0) fault.what = "no blocks in any layer";
        else return true;
        return false;
    }

private:
    bool Text(const std::string& utf8, std::string& to, bool& seen, std::size_t limit, const char* what,
              Fault& fault) {
        if (seen) return Fail(fault, std::string("a second '") + what + ":' line");
        seen = true;
        if (!util::Utf8ToCp932Exact(Trim(utf8), to))
            return Fail(fault, std::string("the ") + what + " has characters the game's text cannot hold");
        // The limit counts CP932 bytes after the conversion, not characters. A kanji takes two
        // bytes, so 31 bytes hold 15 of them and one ASCII letter.
        if (to.size() > limit)
            return Fail(fault, std::string("the ") + what + " is longer than " + std::to_string(limit) + " bytes");
        return true;
    }

    bool Layer(const std::string& rest, Fault& fault) {
        int n = -1;
        // WholeInt gives no negative numbers, so the upper bound alone keeps n a valid index for
        // layerSeen_ and the design's cells.
        if (!WholeInt(Trim(rest), n) || n >= zv::ShipGrid) return Fail(fault, "a layer is a number from 0 to 15");
        if (layerSeen_[n]) return Fail(fault, "layer " + std::to_string(n) + " is given twice");
        layerSeen_[n] = true;
        layer_ = n;
        // Rows start again for each layer. Layers may come in any order, and rows that a layer
        // leaves out stay empty.
        rows_ = 0;
        return true;
    }

    bool Legend(const std::string& line, Fault& fault) {
        const auto c = static_cast<unsigned char>(line[0]);
        // This also keeps c below 128, the size of legend_, and so has to come before the lookup.
        if (!LegendCharacter(c))
            return Fail(fault, "a legend character is one ASCII letter, digit or sign other than . # =");
        LegendEntry& entry = legend_[c];
        if (entry.defined) return Fail(fault, std::string("'") + line[0] + "' is defined twice");
        // "A = Hull rot 0,90,0" loses its first character and then the '=', which leaves "Hull rot
        // 0,90,0". The last " rot " then splits it into the name "Hull" and the angles "0,90,0".
        std::string rest = Trim(Trim(line.substr(1)).substr(1));
        const std::size_t rot = rest.rfind(" rot ");
        if (rot != std::string::npos) {
            if (!ThreeNumbers(rest.substr(rot + 5), entry.rotation))
                return Fail(fault, "'rot' takes three angles in degrees: rot x,y,z");
            rest = Trim(rest.substr(0, rot));
        }
        std::string name;
        if (rest.empty() || !util::Utf8ToCp932Exact(rest, name)) return Fail(fault, "unknown block name '" + rest + "'");
        // Names are compared in CP932, hence the conversion above. The first match wins, and its
        // index is what the cells store.
        for (int i = 0; i < blocks_.BlockDefCount; ++i) {
            if (name == blocks_.Find(i)->Name) {
                entry.blockType = i;
                break;
            }
        }
        if (entry.blockType < 0) return Fail(fault, "unknown block name '" + rest + "'");
        entry.defined = true;
        return true;
    }

    // Adds one text row to the current layer. The line comes trimmed and blank lines never get
    // here, so an empty column or row has to be written with dots.
    bool GridRow(const std::string& line, Fault& fault) {
        if (rows_ >= zv::ShipGrid) return Fail(fault, "layer " + std::to_string(layer_) + " has more than 16 rows");
        // The size is in bytes, so ten three-byte characters already look like 30 columns. A
        // character outside ASCII is therefore looked for first and reported as an unknown block,
        // not as a row that is too long.
        if (line.size() > static_cast<std::size_t>(zv::ShipGrid)) {
            for (unsigned char c : line)
                if (c >= 0x80) return Fail(fault, "unknown block '" + FirstCharacter(line.substr(line.find(c))) + "'");
            return Fail(fault, "a row has more than 16 columns");
        }
        for (std::size_t j = 0; j < line.size(); ++j) {
            const auto c = static_cast<unsigned char>(line[j]);
            // A dot fills no cell but still takes up its column.
            if (c == '.') continue;
            // The test for 0x80 must come first, since legend_ has only 128 entries.
            if (c >= 0x80 || !legend_[c].defined) return Fail(fault, "unknown block '" + FirstCharacter(line.substr(j)) + "'");
            zv::DesignCell& cell = out_.design->cells[rows_][layer_][j];  // [layer x][row y][column z]
            cell.present = 1;
            cell.blockType = legend_[c].blockType;
            for (int k = 0; k < 3; ++k) cell.rotation[k] = legend_[c].rotation[k];
            ++out_.blocks;
        }
        ++rows_;
        return true;
    }

    // Always returns false, so a caller can report and leave in one statement. The line number was
    // already set by Line.
    static bool Fail(Fault& fault, std::string what) {
        fault.what = std::move(what);
        return false;
    }

    const zv::BlockTable& blocks_;
    Blueprint& out_;
    LegendEntry legend_[128];
    bool layerSeen_[zv::ShipGrid] = {};
    bool sawName_ = false, sawNote_ = false;
    // Stays -1 until the first layer line, which is how Line knows that a grid row comes too
    // early.
    int layer_ = -1;
    int rows_ = 0;
};

// Lines are counted from 1, blank lines and comments included, so the numbers match a text editor.
// An empty text goes straight to Finish and fails for lack of a name.
bool ParseBlueprint(std::string_view text, const zv::BlockTable& blocks, Blueprint& out, Fault& fault) {
    Reader reader(blocks, out);
    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        if (!reader.Line(++number, text.substr(pos, end - pos), fault)) return false;
        // For a last line without a line feed this goes one past the size, which ends the loop.
        pos = end + 1;
    }
    return reader.Finish(fault);
}

// Command-line paths are UTF-8 and may be absolute; the game's file access takes relative paths.
// The result is still UTF-8 (where '\\' is always a separator).
std::string RelativePath(const std::string& arg) {
    std::filesystem::path p(arg);
    if (p.is_absolute()) {
        std::error_code ec;
        // From /game, the path /game/Data/Ship/a.dat becomes Data/Ship/a.dat. If no relative form
        // is found, the path is kept as it was given.
        const std::filesystem::path rel = std::filesystem::relative(p, std::filesystem::current_path(ec), ec);
        if (!ec && !rel.empty()) p = rel;
    }
    return p.generic_string();
}

// Reads slot 0, so it has to run after the ship is built and before the ships are released. A
// verdict without a message prints null.
nlohmann::ordered_json Report(zv::Game& g, const std::string& out, int blocks) {
    const zv::BattleShip& ship = g.ships[0];
    const zv::SortieVerdict v = zv::JudgeSortie(g, 0);
    return {{"written", out},
            {"name", util::Cp932ToUtf8(ship.name)},
            {"kind", ship.kind},
            {"blocks", blocks},
            {"sortieCheck",
             {{"result", v.result},
              {"message", v.message ? nlohmann::ordered_json(util::Cp932ToUtf8(v.message)) : nullptr},
              {"question", v.question}}}};
}

}  // namespace

int RunBuildShip(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err) {
    if (args.size() != 2 || args[0].empty() || args[1].empty() || args[0].rfind("--", 0) == 0 ||
        args[1].rfind("--", 0) == 0)
        return kUsage;
    const std::string& source = args[0];
    std::string text;
    if (!util::ReadWholeFile(util::Utf8ToCp932(RelativePath(source)), text, kBlueprintMaxBytes)) {
        err << source << ": cannot read the blueprint\n";
        return kFailed;
    }
    const std::string folder = util::Utf8ToCp932(options.dataFolder.empty() ? "Data" : options.dataFolder);
    zv::BlockTable blocks;
    // An empty table counts as a failure as well, because no legend name could match anything in
    // it.
    if (zv::LoadBlockList(nullptr, folder, blocks) != 0 || blocks.BlockDefCount == 0) {
        err << "zvtool: no block table in " << util::Cp932ToUtf8(folder) << " (run from the game folder)\n";
        return kFailed;
    }
    Blueprint print;
    Fault fault;
    if (!ParseBlueprint(text, blocks, print, fault)) {
        err << source;
        if (fault.line > 0) err << ':' << fault.line;
        err << ": " << fault.what << '\n';
        return kFailed;
    }

    // Started only once the blueprint is known to be good, so the failures above have nothing to
    // shut down.
    std::unique_ptr<kit::Kit> kit = kit::MakeKit(kit::Backends::Headless);
    if (kit->Init(kit::StartOptions{}) < 0) {
        err << "zvtool: the headless kit did not start\n";
        return kFailed;
    }
    int result = kOk;
    {
        // The enclosing block destroys the game before kit->End() is called.
        auto g = std::make_unique<zv::Game>(*kit);
        util::CopyText(g->run.DataFolder, folder);
        // blocks is empty or unspecified after the move and must not be used again. The design
        // holds indices only, and these stay valid in the game's table.
        g->tables.blocks = std::move(blocks);
        util::CopyText(print.design->name, print.name);
        *g->ships.working = *print.design;
        util::CopyText(g->ships.working->name, print.name);
        // Builds slot 0 from the working design, so the design and its name have to be in place
        // before this call. The note goes straight to the built ship afterwards.
        zv::BuildFromEditor(*g, 0, 0.0f);
        util::CopyText(g->ships[0].designNote, print.note);

        const std::string target = RelativePath(args[1]);
        const std::size_t slash = target.find_last_of("/\\");
        // Makes the target's folder: "Data/Ship/a.dat" gives "Data/Ship". A bare file name or one
        // directly under the root needs none.
        if (slash != std::string::npos && slash > 0) util::MakeDirectory(util::Utf8ToCp932(target.substr(0, slash)));
        if (zv::WriteShipFile(*g, util::Utf8ToCp932(target), 0) != 0) {
            err << args[1] << ": cannot write the ship file\n";
            result = kFailed;
        } else {
            out << Report(*g, args[1], print.blocks).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                << '\n';
        }
        // Runs whether or not the file was written, while both the game and the kit still exist.
        zv::ReleaseShips(*g);
        zv::ReleaseTables(*kit, g->tables);
    }
    kit->End();
    return result;
}

}  // namespace zvtool
