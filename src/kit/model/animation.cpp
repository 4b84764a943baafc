// The ".anim" reader and key sampling.
#include "kit/model/animation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/cp932.h"

namespace kit::anim {
namespace {

// Turns animation text into key tracks and looks up the motion at a given time. Parse cuts the
// text into lines, SplitWords cuts a line into words, and a Reader collects pivots and animations
// in lists of its own. Apply writes to the model after the last line has passed, so a bad line
// leaves the model as it was. Order in the text matters, since a key belongs to the latest anim
// line. Sample relies on the time order that Apply gives the keys.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// '\r' counts as a blank, so lines ending in CR LF read like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Words split by blanks; "quoted words" may hold blanks; '#' outside quotes starts a comment.
bool SplitWords(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
        } else if (line[i] == '#') {
            break;
        } else if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            // The quotes are left off, and "" gives an empty word. The words are views into the
            // line, so its text must outlive them.
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // A quote or '#' also ends a plain word: leg#note gives leg, and arm"left hand" gives
            // two words.
            std::size_t j = i;
            while (j < line.size() && !IsBlank(line[j]) && line[j] != '"' && line[j] != '#') ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

// The whole word must be a number, so 12abc is refused. from_chars also reads inf and nan, hence
// the isfinite test. The kMaxTime limit holds for coordinates and angles as well as times.
bool ToNumber(std::string_view s, float& out) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) > kMaxTime) return false;
    out = static_cast<float>(v);
    return true;
}

// Serves one text: Line for every line that has words, stopping at the first false, then Apply
// once, as it moves the animations out. The model must outlive the reader.
class Reader {
public:
    explicit Reader(ModelData& model) : model_(model) {
        // Runs backwards so that the lowest index is written last and wins: with "arm" at frames 2
        // and 5 the name ends up at 2.
        for (std::size_t i = model.frames.size(); i-- > 0;) frameOf_[model.frames[i].name] = static_cast<int>(i);
    }
    bool Line(const std::vector<std::string_view>& words, std::string& error);
    void Apply();

private:
    bool Frame(std::string_view utf8, int& frame, std::string& error) const;
    bool Numbers(const std::vector<std::string_view>& words, std::size_t at, Vec3& out, std::string& error) const;
    bool Pivot(const std::vector<std::string_view>& words, std::string& error);
    bool Anim(const std::vector<std::string_view>& words, std::string& error);
    bool Key(const std::vector<std::string_view>& words, std::string& error);

    ModelData& model_;
    std::vector<std::pair<int, Vec3>> pivots_;
    std::vector<AnimationData> animations_;
    std::unordered_map<std::string, int> frameOf_;  // name -> first frame of that name
    std::unordered_map<int, std::size_t> trackOf_;  // frame -> track of the current animation
    // Counts over all animations; an anim line does not reset it.
    std::size_t keys_ = 0;
};

// The first frame with the name (UTF-8 in the file, CP932 in the model).
bool Reader::Frame(std::string_view utf8, int& frame, std::string& error) const {
    std::string name;
    if (!util::Utf8ToCp932Exact(utf8, name)) {
        error = "the name \"" + std::string(utf8) + "\" is not text the game can hold";
        return false;
    }
    if (const auto it = frameOf_.find(name); it != frameOf_.end()) {
        frame = it->second;
        return true;
    }
    error = "the model has no object \"" + std::string(utf8) + "\"";
    return false;
}

// at is the index of the first number and must be at least 1, because the error quotes the word
// before it. On failure out may be partly filled.
bool Reader::Numbers(const std::vector<std::string_view>& words, std::size_t at, Vec3& out, std::string& error) const {
    if (at + 3 > words.size() || !ToNumber(words[at], out.x) || !ToNumber(words[at + 1], out.y) ||
        !ToNumber(words[at + 2], out.z)) {
        error = "expected three numbers after \"" + std::string(words[at - 1]) + "\"";
        return false;
    }
    return true;
}

// words must not be empty; Parse skips blank and comment lines before calling.
bool Reader::Line(const std::vector<std::string_view>& words, std::string& error) {
    if (words[0] == "pivot") return Pivot(words, error);
    if (words[0] == "anim") return Anim(words, error);
    if (words[0] == "key") return Key(words, error);
    error = "unknown word \"" + std::string(words[0]) + "\"";
    return false;
}

// pivot <object> <x> <y> <z>
bool Reader::Pivot(const std::vector<std::string_view>& words, std::string& error) {
    int frame = -1;
    Vec3 p;
    if (words.size() != 5) {
        error = "expected: pivot <object> <x> <y> <z>";
        return false;
    }
    if (!Frame(words[1], frame, error) || !Numbers(words, 2, p, error)) return false;
    pivots_.emplace_back(frame, p);
    return true;
}

// anim <name> <totalTime>
bool Reader::Anim(const std::vector<std::string_view>& words, std::string& error) {
    AnimationData a;
    if (words.size() != 3 || !ToNumber(words[2], a.totalTime) || a.totalTime < 0.0f) {
        error = "expected: anim <name> <total time in frames>";
        return false;
    }
    if (!util::Utf8ToCp932Exact(words[1], a.name)) {
        error = "the name \"" + std::string(words[1]) + "\" is not text the game can hold";
        return false;
    }
    // Compared after the conversion, in the form the model will hold.
    for (const AnimationData& other : animations_) {
        if (other.name == a.name) {
            error = "a second animation \"" + std::string(words[1]) + "\"";
            return false;
        }
    }
    if (animations_.size() >= kMaxAnimations) {
        error = "too many animations";
        return false;
    }
    animations_.push_back(std::move(a));
    // The stored indices belong to the previous animation's tracks; kept, they would point past
    // the end of the new, empty list.
    trackOf_.clear();
    return true;
}

// key <object> <time> [move x y z] [turn rx ry rz] [hide]
bool Reader::Key(const std::vector<std::string_view>& words, std::string& error) {
    if (animations_.empty()) {
        error = "a key before any anim line";
        return false;
    }
    if (++keys_ > kMaxKeys) {
        error = "too many keys";
        return false;
    }
    AnimationData& a = animations_.back();
    AnimationKey key;
    int frame = -1;
    if (words.size() < 3) {
        error = "expected: key <object> <time> [move x y z] [turn x y z] [hide]";
        return false;
    }
    if (!Frame(words[1], frame, error)) return false;
    if (!ToNumber(words[2], key.time) || key.time < 0.0f || key.time > a.totalTime) {
        error = "the key's time is not within 0 .. " + std::to_string(a.totalTime);
        return false;
    }
    bool moved = false, turned = false, hidden = false;
    for (std::size_t i = 3; i < words.size();) {
        // Anything other than move or turn lands on hidden, so the next test must check the word
        // itself. It also refuses a word given twice in one key.
        bool& seen = words[i] == "move" ? moved : words[i] == "turn" ? turned : hidden;
        if ((words[i] != "move" && words[i] != "turn" && words[i] != "hide") || seen) {
            error = "unexpected \"" + std::string(words[i]) + "\" in a key";
            return false;
        }
        seen = true;
        if (words[i] == "hide") {
            key.visible = false;
            ++i;
            continue;
        }
        Vec3 v;
        if (!Numbers(words, i + 1, v, error)) return false;
        if (words[i] == "move") key.move = v;
        else key.turn = v * kDegrees;
        // Steps over the word and its three numbers.
        i += 4;
    }
    // For a frame without a track, the size is the index that the push_back below will give it;
    // for a known frame try_emplace keeps the old index.
    auto [it, fresh] = trackOf_.try_emplace(frame, a.tracks.size());
    if (fresh) a.tracks.push_back(AnimationTrack{frame, {}});
    a.tracks[it->second].keys.push_back(key);
    return true;
}

void Reader::Apply() {
    for (AnimationData& a : animations_) {
        for (AnimationTrack& t : a.tracks) {
            // Stable, so keys of equal time keep their order in the text. Two keys at time 10 thus
            // make a jump: Sample runs towards the first and from 10 on starts at the second.
            std::stable_sort(t.keys.begin(), t.keys.end(),
                             [](const AnimationKey& x, const AnimationKey& y) { return x.time < y.time; });
        }
    }
    // Applied in text order, so a later pivot for the same object wins.
    for (const auto& [frame, pivot] : pivots_) model_.frames[frame].pivot = pivot;
    // Replaces the model's animations rather than adding to them; a text without anim lines leaves
    // none.
    model_.animations = std::move(animations_);
}

}  // namespace

bool Parse(std::string_view text, ModelData& model, std::string& error) {
    // A UTF-8 byte order mark would otherwise stick to the first word and make it unknown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Reader reader(model);
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    for (int number = 1; pos < text.size(); ++number) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // After a last line without a newline this is one past the size, which ends the loop.
        pos = end + 1;
        std::string why;
        if (line.size() > kMaxLineBytes) why = "line too long";
        else if (!SplitWords(line, words)) why = "a quoted name is not closed";
        else if (words.empty() || reader.Line(words, why)) continue;
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    }
    reader.Apply();
    return true;
}

AnimationKey Sample(const AnimationTrack& track, float time) {
    if (track.keys.empty()) return AnimationKey{};
    // The first key strictly later than time, so a key exactly at time counts as already reached.
    const auto after = std::upper_bound(track.keys.begin(), track.keys.end(), time,
                                        [](float t, const AnimationKey& k) { return t < k.time; });
    if (after == track.keys.begin()) return track.keys.front();
    if (after == track.keys.end()) return track.keys.back();
    const AnimationKey& a = *(after - 1);
    const AnimationKey& b = *after;
    // Never divides by zero, since a.time <= time < b.time. Keys at 10 and 20 with time 15 give
    // 0.5.
    const float f = (time - a.time) / (b.time - a.time);
    AnimationKey out;
    out.time = time;
    out.move = a.move + (b.move - a.move) * f;
    // The angles are blended as plain numbers per axis: from 350 to 10 degrees the turn goes back
    // through 180, not the short way over 360.
    out.turn = a.turn + (b.turn - a.turn) * f;
    out.visible = a.visible;
    return out;
}

}  // namespace kit::anim
