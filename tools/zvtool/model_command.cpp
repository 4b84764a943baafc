// zvtool model: the JSON report of a model and its animations.
#include "model_command.h"

#include "kit/model/model_table.h"
#include "util/cp932.h"

namespace zvtool {
namespace {

// Coordinates become a plain [x, y, z] array, so a reader of the JSON depends on this order.
nlohmann::ordered_json Point(kit::Vec3 p) { return nlohmann::ordered_json::array({p.x, p.y, p.z}); }

// Two-space indent, with non-ASCII text left as UTF-8 and not escaped. The replace handler
// matters: by default dump throws on a string that is not valid UTF-8, while here the bad bytes
// become replacement characters and the report is still printed.
std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

// Depends on nothing but `data`, so it can be used without the command line. ordered_json keeps
// keys in the order they are inserted, which makes the order written here the order in the output.
nlohmann::ordered_json ModelReport(const kit::ModelData& data) {
    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    for (const kit::FrameData& f : data.frames) {
        // The triangle count comes from the index list, three indices to a triangle: 36 indices
        // give 12.
        frames.push_back({{"name", util::Cp932ToUtf8(f.name)},
                          {"visible", f.visible},
                          {"parent", f.parent},
                          {"pivot", Point(f.pivot)},
                          {"triangles", f.indices.size() / 3}});
    }
    nlohmann::ordered_json textures = nlohmann::ordered_json::array();
    for (const kit::MaterialData& m : data.materials) {
        // Materials without a texture are left out and repeated paths are kept, so a position in
        // "textures" need not match the material's index, and the list can be shorter than the
        // "materials" count.
        if (!m.texturePath.empty()) textures.push_back(util::Cp932ToUtf8(m.texturePath));
    }
    nlohmann::ordered_json animations = nlohmann::ordered_json::array();
    for (const kit::AnimationData& a : data.animations) {
        animations.push_back({{"name", util::Cp932ToUtf8(a.name)}, {"totalTime", a.totalTime}});
    }
    return {{"loaded", true},
            {"frames", frames},
            {"vertices", data.vertexCount},
            {"faces", data.faceCount},
            {"materials", data.materials.size()},
            {"textures", textures},
            {"animations", animations},
            {"min", Point(data.min)},
            {"max", Point(data.max)}};
}

int RunModel(const std::vector<std::string>& args, const Options&, std::ostream& out, std::ostream& err) {
    // An empty name is refused here because front() below is undefined on an empty string.
    if (args.size() != 1 || args[0].empty()) return kUsage;
    // The command line is UTF-8; game paths are CP932.
    const std::string path = util::Utf8ToCp932(args[0]);
    std::string error;
    std::shared_ptr<const kit::ModelData> data;
    // For a leading slash the loader is not called at all: `data` stays null and the message set
    // here goes through the same failure branch as a loader error.
    if (path.front() == '/') error = "not a path inside the game folder (run zvtool from the game folder)";
    else data = kit::LoadModelData(path, error);
    // A failure still writes a JSON document to `out`, so a program reading it can test "loaded";
    // the line for people goes to `err`. That line shows args[0] and not `path`, because the
    // argument is already UTF-8.
    if (!data) {
        out << Dump({{"loaded", false}, {"error", error}}) << '\n';
        err << "zvtool: cannot load " << args[0] << ": " << error << '\n';
        return kFailed;
    }
    out << Dump(ModelReport(*data)) << '\n';
    return kOk;
}

}  // namespace zvtool
