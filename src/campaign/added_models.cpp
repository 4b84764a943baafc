// The added-model table's data: reading "AddModel.dat" and filling an entry from an event script's
// @SetAddModel line.
#include "campaign/added_models.h"

#include <cmath>

#include "app/game.h"
#include "data/table_text.h"

#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

namespace {

// Degrees to radians: 90 becomes about 1.5708.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A line with too few fields reads as if the rest were empty. The empty string is static because
// the function returns a reference, which must outlive the call.
const std::string& Field(const std::vector<std::string>& fields, std::size_t i) {
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

// A number field; false when it reads as infinite or not a number (or does not fit a float).
bool Real(const std::vector<std::string>& fields, std::size_t i, float& out) {
    // The range is checked before the cast, since converting a double outside float's range is
    // undefined. On false, out keeps its old value.
    const double v = util::ParseNumber(Field(fields, i).c_str());
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
    out = static_cast<float>(v);
    return true;
}

// A path field: empty (none) or a safe game path.
bool PathField(const std::vector<std::string>& fields, std::size_t i, std::string& out) {
    // On false, out still holds the refused text, so the caller must drop it.
    out = Field(fields, i);
    if (out == " ") out.clear();  // an empty field as the ",," rule leaves it
    return out.empty() || util::IsSafeGamePath(out);
}

// A field of a file line: blanks alone count as empty.
std::string FileText(Columns& c) {
    std::string text(c.Text());
    if (text.find_first_not_of(' ') == std::string::npos) text.clear();
    return text;
}

// Unlike PathField this refuses nothing: an unsafe path becomes empty and its column is still
// consumed, so the fields after it stay in place.
std::string FilePath(Columns& c) {
    std::string path = FileText(c);
    return util::IsSafeGamePath(path) ? path : std::string();
}

// The fallback stands in only for a column that is absent; a field that is present goes through
// TableNumber whatever it holds.
float FileNumber(Columns& c, float missing) {
    const char* field = c.Next();
    return field ? TableNumber(field) : missing;
}

// Reads the first token even when it does not match. On a match the tokenizer stands behind the
// tag, so the Columns built on it begin with the first field.
bool TagIs(const std::string& line, std::string_view tag, util::Tokenizer& tok) {
    const char* first = tok.Next(line.c_str(), ",");
    return first && std::string_view(first) == tag;
}

}  // namespace

// Other lines are skipped without using up an entry. The statements below follow the file's column
// order and each read consumes one column, so moving one shifts the fields after it.
std::vector<AddedModel> ParseAddModelLines(std::string_view bytes) {
    std::vector<AddedModel> out;
    ForEachTableLine(bytes, [&](std::string& line) {
        if (out.size() >= static_cast<std::size_t>(AddedModelUsable)) return false;
        util::Tokenizer tok;
        if (!TagIs(line, "AddModel", tok)) return true;
        Columns c(tok);  // consecutive commas count as one separator
        AddedModel m;
        m.inUse = 1;
        // As commas in a row count as one, an empty name has to be written as a blank between
        // commas; left out altogether, the model file would be read as the name.
        util::CopyText(m.name, FileText(c));
        util::CopyText(m.modelFile, FilePath(c));
        for (float& v : m.position) v = FileNumber(c, 0.0f);
        // Read before the name is looked at, because the column must be consumed for a nameless
        // entry too. Values other than 1 and -1 become 0, so 7 gives 0.
        const int plateMode = c.Int();
        m.plateMode = m.name[0] == '\0' ? -1 : (plateMode == 1 ? 1 : (plateMode == -1 ? -1 : 0));
        for (float& v : m.rotation) v = static_cast<float>(FileNumber(c, 0.0f) * kDegree);
        util::CopyText(m.script, FilePath(c));
        for (float& v : m.scale) v = FileNumber(c, 1.0f);
        out.push_back(m);
        return true;
    });
    return out;
}

// The placement is built in a local and copied only when a line is found, so without one out keeps
// what the caller put there.
bool ParseDockLine(std::string_view bytes, DockPlacement& out) {
    bool found = false;
    ForEachTableLine(bytes, [&](std::string& line) {
        util::Tokenizer tok;
        if (!TagIs(line, "LoadDoc", tok)) return true;
        Columns c(tok);
        DockPlacement d;
        util::CopyText(d.modelFile, FilePath(c));
        for (float& v : d.position) v = FileNumber(c, 0.0f);
        for (float& v : d.rotation) v = static_cast<float>(FileNumber(c, 0.0f) * kDegree);
        for (float& v : d.scale) v = FileNumber(c, 1.0f);
        for (int& v : d.divisions) {
            v = c.Int();
            // So 2 becomes 4, 3 stays 3 and 100 becomes 64.
            if (v < AddedModelDockMinDivision) v = 4;
            if (v > 64) v = 64;  // a grid finer than this only costs memory
        }
        out = d;
        found = true;
        return false;
    });
    return found;
}

bool ReadAddModelFile(const Game& g, std::string& bytes) {
    return ReadTableFile(g.run.DataFolder, "AddModel.dat", bytes) == 0;
}

std::string AddedModelName(const Game& g, int index) {
    if (index < 0 || index >= AddedModelCount) return {};
    const AddedModel& m = g.addedModels.entries[index];
    return m.inUse ? std::string(m.name) : std::string();
}

// Everything is checked and gathered in a local entry and stored at the end, so a refused line
// leaves the table as it was.
int AddModelFromScript(AddedModels& models, const std::vector<std::string>& fields) {
    int index = -1;
    for (int i = 0; i < AddedModelUsable; ++i) {
        if (!models.entries[i].inUse) {
            index = i;
            break;
        }
    }
    if (index < 0) return -1;

    AddedModel m;
    std::string modelFile, script;
    // The model file is required, while the script may be empty.
    if (!PathField(fields, 1, modelFile) || modelFile.empty() || !PathField(fields, 9, script)) return -1;
    float rotation[3], plateHeight = 0.0f, distance = 0.0f;
    // For k = 1 this reads fields 3, 7 and 11: y, the rotation about y and the y scale. Fields 5,
    // 9 and 13 between the groups are read separately.
    for (int k = 0; k < 3; ++k) {
        if (!Real(fields, 2 + k, m.position[k]) || !Real(fields, 6 + k, rotation[k]) ||
            !Real(fields, 10 + k, m.scale[k])) {
            return -1;
        }
        m.rotation[k] = static_cast<float>(rotation[k] * kDegree);
    }
    if (!Real(fields, 14, plateHeight) || !Real(fields, 15, distance)) return -1;

    std::string name = Field(fields, 0);
    if (name == " ") name.clear();
    util::CopyText(m.name, name);
    util::CopyText(m.modelFile, modelFile);
    util::CopyText(m.script, script);
    const int plateMode = util::ParseInt(Field(fields, 5));
    // Tests the copied name, after a lone blank has been turned into an empty one.
    m.plateMode = m.name[0] == '\0' ? -1 : (plateMode == 1 ? 1 : (plateMode == -1 ? -1 : 0));
    m.keepFacing = util::ParseInt(Field(fields, 13)) != 0 ? 1 : 0;
    m.plateHeight = plateHeight;
    m.activationDistance = distance < 0.0f ? 0.0f : distance;
    m.inUse = 1;
    // The entry keeps model -1 and loadTried 0 from its defaults, which marks it as still to be
    // loaded.
    models.entries[index] = m;
    return index;
}

}  // namespace zv
