// The Metasequoia text reader: one line at a time, every chunk and count checked, unknown chunks
// skipped by their braces.
#include "kit/model/mqo.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <vector>

#include "kit/model/mqo_mesh.h"
#include "util/cp932.h"
#include "util/path.h"

namespace kit::mqo {
namespace {

// Turns the text of a Metasequoia document into ModelData in one forward pass. Run checks the
// header, hands each Material or Object chunk to its own reader until the Eof line, and lets
// Finish link the frames and check what needs the whole document. NextLine is where text is
// consumed: it refills the shared token list, so tokens and indices into it hold only until the
// next call. The first failure is kept in failed_ and error_; after it no further line is read and
// the readers return false up to Run. Vertex, face and triangle limits apply to the document as a
// whole.
enum class Tok { Word, String, Open, Close, LParen, RParen };

struct Token {
    Tok kind;
    std::string_view text;
};

// '\n' is left out because NextLine cuts the text there; '\r' counts as blank, so CRLF line ends
// leave no token behind.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsBreak(char c) { return IsBlank(c) || c == '{' || c == '}' || c == '(' || c == ')' || c == '"'; }

// Splits a line into words, quoted strings, braces and parentheses, walking CP932 characters so that
// a trail byte ('{', '}' and '\' can be one) never ends a word. False for an unterminated string.
bool Lex(std::string_view line, std::vector<Token>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '{' || c == '}' || c == '(' || c == ')') {
            const Tok kind = c == '{' ? Tok::Open : c == '}' ? Tok::Close : c == '(' ? Tok::LParen : Tok::RParen;
            out.push_back({kind, line.substr(i, 1)});
            ++i;
        } else if (c == '"') {
            std::size_t j = i + 1;
            while (j < line.size() && line[j] != '"') j += util::CharacterLength(line, j);
            // Reaching the end here means no closing quote was found; strings cannot run on to the
            // next line, since one line is split at a time.
            if (j >= line.size()) return false;
            out.push_back({Tok::String, line.substr(i + 1, j - i - 1)});
            i = j + 1;
        } else {
            std::size_t j = i;
            while (j < line.size() && !IsBreak(line[j])) j += util::CharacterLength(line, j);
            out.push_back({Tok::Word, line.substr(i, j - i)});
            i = j;
        }
    }
    return true;
}

// The whole token must be a number, so "1.5x" is refused, as are infinities, NaN and magnitudes
// above kMaxCoordinate. It is read as a double and narrowed only after those checks. Colours and
// texture coordinates pass through the same limit as positions.
bool ToNumber(std::string_view s, float& out) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// Use out only when this returns true: "12x" stores 12 before the leftover 'x' makes the result
// false.
bool ToInt(std::string_view s, long long& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// '/' becomes '\' (never inside a double-byte character).
std::string BackslashPath(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = util::CharacterLength(name, i);
        if (n == 1 && name[i] == '/') out += '\\';
        else out.append(name.substr(i, n));
        i += n;
    }
    return out;
}

// Atomic, so documents parsed on different threads get different serials. Counting up from 1 keeps
// clear of the top bit, which marks merged models.
std::atomic<std::uint64_t> nextSerial{1};

class Parser {
public:
    Parser(std::string_view bytes, std::string_view folder, ModelData& out, std::vector<std::string>* notes)
        : text_(bytes), folder_(BackslashPath(folder)), out_(out), notes_(notes) {}

    bool Run(std::string& error);

private:
    bool Fail(const std::string& what);
    bool NextLine();
    bool Header();
    int NetBraces() const;
    bool SkipChunk(int depth);
    bool Materials();
    bool MaterialLine();
    bool Object();
    bool Vertices(ObjectSource& object);
    bool Faces(ObjectSource& object);
    bool FaceLine(ObjectSource& object);
    bool NextGroup(std::size_t& i, std::string_view& name, std::size_t& first, std::size_t& count);
    bool ChunkCount(std::size_t limit, std::size_t& count);
    std::string Texture(std::string_view name);
    bool Finish();

    std::string_view text_;
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
    std::string_view line_;
    std::vector<Token> toks_;
    bool failed_ = false;
    std::string error_;
    std::string folder_;
    ModelData& out_;
    std::vector<std::string>* notes_;
    bool sawMaterials_ = false;
    // Highest material index among the faces kept. It is compared with the material count only in
    // Finish, because an Object chunk may come before the Material chunk. -1 passes even when
    // there are no materials.
    int maxMaterial_ = -1;
    // depths_ and hasPoints_ run parallel to out_.frames, one entry per object; Finish reads them
    // by frame index, so Object must push to all three together.
    std::vector<int> depths_;
    std::vector<std::uint8_t> hasPoints_;
    // Running totals over all objects. vertices_ and faces_ grow by the counts the chunks declare,
    // triangles_ by n - 2 for each face kept.
    std::size_t vertices_ = 0, faces_ = 0, triangles_ = 0;
};

// Keeps the first message only, so a caller that fails again while unwinding cannot hide the
// cause. It returns false so that a reader can write return Fail(...).
bool Parser::Fail(const std::string& what) {
    if (!failed_) error_ = lineNumber_ > 0 ? "line " + std::to_string(lineNumber_) + ": " + what : what;
    failed_ = true;
    return false;
}

// The next line that holds anything, split into toks_. False at the end of the text or on an error.
bool Parser::NextLine() {
    while (!failed_ && pos_ < text_.size()) {
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line_ = text_.substr(pos_, end - pos_);
        // On a last line without '\n' this lands one past the end of the text; the loop's pos_ <
        // size test covers that before the position is used again.
        pos_ = end + 1;
        ++lineNumber_;
        // The length is checked before the line is split, which bounds the work and the number of
        // tokens one line can cause.
        if (line_.size() > kMaxLineBytes) return Fail("line longer than 64 KiB");
        if (!Lex(line_, toks_)) return Fail("a string is not closed");
        if (!toks_.empty()) return true;
    }
    return false;
}

bool Parser::Header() {
    if (!NextLine()) return failed_ ? false : Fail("empty document");
    // Compared as raw text rather than tokens, so that a UTF-8 byte order mark can be taken off
    // first. Trailing blanks, '\r' among them, are dropped; leading ones make the comparison fail.
    std::string_view first = line_;
    if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
    while (!first.empty() && IsBlank(first.back())) first.remove_suffix(1);
    if (lineNumber_ != 1 || first != "Metasequoia Document") return Fail("not a Metasequoia document");
    // NextLine passes over blank lines, so the line number has to be tested too: the format line
    // must be the second line itself, not just the second with text on it.
    if (!NextLine() || lineNumber_ != 2) return Fail("missing the format line");
    if (toks_.size() != 4 || toks_[0].text != "Format" || toks_[2].text != "Ver") return Fail("bad format line");
    if (toks_[1].text != "Text") return Fail("only text documents can be read (not \"" + std::string(toks_[1].text) + "\")");
    if (toks_[3].text != "1.0" && toks_[3].text != "1.1") return Fail("unsupported version " + std::string(toks_[3].text));
    return true;
}

// Braces inside quoted strings do not count, since they are part of a String token. A line such as
// "a { b {" gives 2, and one that opens and closes a chunk gives 0.
int Parser::NetBraces() const {
    int net = 0;
    for (const Token& t : toks_) net += t.kind == Tok::Open ? 1 : t.kind == Tok::Close ? -1 : 0;
    return net;
}

// Skips lines until `depth` open braces are closed.
bool Parser::SkipChunk(int depth) {
    while (depth > 0) {
        if (!NextLine()) return failed_ ? false : Fail("a chunk is not closed");
        depth += NetBraces();
    }
    return depth == 0 ? true : Fail("unbalanced braces");
}

// "<word> N {" with N no more than `limit`.
bool Parser::ChunkCount(std::size_t limit, std::size_t& count) {
    long long n = -1;
    // For "vertex 8 {" this stores 8. n is tested for a negative value before the cast to
    // unsigned, where -1 would turn into a huge number.
    if (toks_.size() != 3 || toks_[1].kind != Tok::Word || toks_[2].kind != Tok::Open || !ToInt(toks_[1].text, n)) {
        return Fail("expected \"" + std::string(toks_[0].text) + " <count> {\"");
    }
    if (n < 0) return Fail("negative count");
    if (static_cast<unsigned long long>(n) > limit) return Fail("count too large: " + std::string(toks_[1].text));
    count = static_cast<std::size_t>(n);
    return true;
}

// The next "name(args...)" group from toks_[i]. False at the end of the line (or on an error).
bool Parser::NextGroup(std::size_t& i, std::string_view& name, std::size_t& first, std::size_t& count) {
    if (i >= toks_.size()) return false;
    if (toks_[i].kind != Tok::Word || i + 1 >= toks_.size() || toks_[i + 1].kind != Tok::LParen) {
        return Fail("expected name(...) at \"" + std::string(toks_[i].text) + "\"");
    }
    name = toks_[i].text;
    first = i + 2;
    std::size_t j = first;
    while (j < toks_.size() && (toks_[j].kind == Tok::Word || toks_[j].kind == Tok::String)) ++j;
    if (j >= toks_.size() || toks_[j].kind != Tok::RParen) return Fail("unclosed " + std::string(name) + "(");
    count = j - first;
    i = j + 1;
    return true;
}

bool Parser::Run(std::string& error) {
    bool sawEof = false;
    if (Header()) {
        while (NextLine()) {
            const Token& t = toks_[0];
            if (t.kind == Tok::Word && t.text == "Eof") {
                sawEof = true;
                break;
            }
            if (t.kind == Tok::Word && t.text == "Material") {
                if (!Materials()) break;
            } else if (t.kind == Tok::Word && t.text == "Object") {
                if (!Object()) break;
            } else {
                // Any other chunk is passed over by its braces. A line with a net count of 0, such
                // as a plain setting, needs no skipping.
                const int net = NetBraces();
                if (net < 0) {
                    Fail("a '}' closes nothing");
                    break;
                }
                if (net > 0 && !SkipChunk(net)) break;
            }
        }
        // Without this test a file cut off between two chunks would pass as complete. Text after
        // the Eof line is not read.
        if (!failed_ && !sawEof) Fail("the document ends without Eof (cut short?)");
        // The result can be dropped because Finish records a failure in failed_, which decides the
        // return value below.
        if (!failed_) Finish();
    }
    error = error_;
    return !failed_;
}

bool Parser::Materials() {
    if (sawMaterials_) return Fail("a second Material chunk");
    sawMaterials_ = true;
    std::size_t count = 0;
    if (!ChunkCount(kMaxMaterials, count)) return false;
    // The declared count is only a claim until the lines are read, so memory set aside in advance
    // is capped at 1024 entries; the vector grows beyond that as materials really arrive.
    out_.materials.reserve(std::min<std::size_t>(count, 1024));
    while (NextLine()) {
        if (toks_[0].kind == Tok::Close) {
            if (toks_.size() != 1) return Fail("text after '}'");
            if (out_.materials.size() != count) {
                return Fail("Material chunk says " + std::to_string(count) + " but holds " +
                            std::to_string(out_.materials.size()));
            }
            return true;
        }
        if (out_.materials.size() == count) return Fail("more materials than the chunk says");
        if (!MaterialLine()) return false;
    }
    return failed_ ? false : Fail("the Material chunk is not closed");
}

bool Parser::MaterialLine() {
    if (toks_[0].kind != Tok::String) return Fail("a material line starts with its quoted name");
    MaterialData m;
    m.name.assign(toks_[0].text);
    std::size_t i = 1, first = 0, count = 0;
    std::string_view name;
    while (NextGroup(i, name, first, count)) {
        float v[4] = {};
        // Reads exactly n arguments into v, which has room for four, and fails on any other count.
        // Fail's false is passed straight on, so each branch returns at once.
        const auto numbers = [&](std::size_t n) {
            if (count != n) return Fail(std::string(name) + "(...) needs " + std::to_string(n) + " numbers");
            for (std::size_t k = 0; k < n; ++k) {
                if (toks_[first + k].kind != Tok::Word || !ToNumber(toks_[first + k].text, v[k])) {
                    return Fail("bad number in " + std::string(name) + "(...)");
                }
            }
            return true;
        };
        if (name == "col") {
            if (!numbers(4)) return false;
            for (int k = 0; k < 4; ++k) m.colour[k] = v[k];
        } else if (name == "dif" || name == "amb" || name == "emi" || name == "spc" || name == "power") {
            if (!numbers(1)) return false;
            float& field = name == "dif" ? m.diffuse : name == "amb" ? m.ambient : name == "emi" ? m.emissive
                         : name == "spc" ? m.specular : m.power;
            field = v[0];
        } else if (name == "tex") {
            if (count != 1 || toks_[first].kind != Tok::String) return Fail("tex(...) needs one quoted name");
            m.texturePath = Texture(toks_[first].text);
        }
    }
    // Only here is the end of the line told from a broken group. Groups with other names have been
    // passed over, and fields not mentioned keep MaterialData's defaults.
    if (failed_) return false;
    out_.materials.push_back(std::move(m));
    return true;
}

// The texture's game path beside the document; empty (with a note) when it would leave the game folder.
std::string Parser::Texture(std::string_view name) {
    if (name.empty()) return {};
    const std::string file = BackslashPath(name);
    const std::string joined = util::JoinPath(folder_, file);
    // Both the name as written and the path joined to the document's folder must pass the check. A
    // refusal only empties the path: the material is kept and parsing goes on.
    if (!util::IsSafeGamePath(file) || !util::IsSafeGamePath(joined)) {
        if (notes_) notes_->push_back("texture \"" + util::Cp932ToUtf8(name) + "\" is outside the game folder: ignored");
        return {};
    }
    return joined;
}

bool Parser::Object() {
    if (toks_.size() != 3 || toks_[1].kind != Tok::String || toks_[2].kind != Tok::Open) {
        return Fail("expected Object \"name\" {");
    }
    if (out_.frames.size() >= kMaxObjects) return Fail("too many objects");
    ObjectSource object;
    object.name.assign(toks_[1].text);
    bool closed = false, sawVertices = false, sawFaces = false;
    while (!closed && NextLine()) {
        const Token& t = toks_[0];
        long long n = 0;
        float f = 0.0f;
        if (t.kind == Tok::Close) {
            if (toks_.size() != 1) return Fail("text after '}'");
            closed = true;
        } else if (t.kind != Tok::Word) {
            // A line in an object must begin with a word or with the closing brace; a string or
            // another bracket here means the structure has been lost.
            return Fail("unexpected text in an object");
        } else if (t.text == "vertex") {
            if (sawVertices) return Fail("a second vertex chunk");
            sawVertices = true;
            if (!Vertices(object)) return false;
        } else if (t.text == "BVertex") {
            return Fail("binary vertices (BVertex) cannot be read");
        } else if (t.text == "face") {
            if (sawFaces) return Fail("a second face chunk");
            sawFaces = true;
            if (!Faces(object)) return false;
        } else if (const int net = NetBraces(); net != 0) {
            if (net < 0) return Fail("unbalanced braces");
            if (!SkipChunk(net)) return false;
        } else if (t.text == "depth" || t.text == "visible" || t.text == "shading") {
            // All three share one range check. The limit matters most for depth, since Finish
            // sizes a table by it; for visible and shading any value but 0 means on.
            if (toks_.size() != 2 || !ToInt(toks_[1].text, n) || n < 0 || n > static_cast<long long>(kMaxObjects)) {
                return Fail("bad " + std::string(t.text));
            }
            if (t.text == "depth") object.depth = static_cast<int>(n);
            else if (t.text == "visible") object.visible = n != 0;
            else object.smooth = n != 0;
        } else if (t.text == "facet") {
            if (toks_.size() != 2 || !ToNumber(toks_[1].text, f)) return Fail("bad facet");
            object.facetDegrees = f;
        }
    }
    if (!closed) return failed_ ? false : Fail("an object is not closed");
    // Indices are checked only once the object is closed, because the face chunk may stand before
    // the vertex chunk. This must come before BuildFrame, which is handed the corners and
    // positions together.
    for (std::uint32_t v : object.corners) {
        if (v >= object.positions.size()) {
            return Fail("object \"" + util::Cp932ToUtf8(object.name) + "\": a face uses vertex " + std::to_string(v) +
                        " of " + std::to_string(object.positions.size()));
        }
    }
    out_.frames.emplace_back();
    BuildFrame(object, out_.frames.back());
    depths_.push_back(object.depth);
    hasPoints_.push_back(object.positions.empty() ? 0 : 1);
    return true;
}

bool Parser::Vertices(ObjectSource& object) {
    std::size_t count = 0;
    // The limit is what earlier objects have left over. vertices_ grows only by counts that passed
    // this test, so the subtraction cannot go below zero.
    if (!ChunkCount(kMaxVertices - vertices_, count)) return false;
    vertices_ += count;
    // As with materials, a large declared count does not reserve memory by itself: at most 65536
    // positions are set aside before lines are read.
    object.positions.reserve(std::min<std::size_t>(count, 65536));
    while (NextLine()) {
        if (toks_[0].kind == Tok::Close) {
            if (toks_.size() != 1) return Fail("text after '}'");
            if (object.positions.size() != count) {
                return Fail("vertex chunk says " + std::to_string(count) + " but holds " +
                            std::to_string(object.positions.size()));
            }
            return true;
        }
        if (object.positions.size() == count) return Fail("more vertices than the chunk says");
        Vec3 p;
        if (toks_.size() != 3 || toks_[0].kind != Tok::Word || toks_[1].kind != Tok::Word ||
            toks_[2].kind != Tok::Word || !ToNumber(toks_[0].text, p.x) || !ToNumber(toks_[1].text, p.y) ||
            !ToNumber(toks_[2].text, p.z)) {
            return Fail("a vertex is three numbers");
        }
        object.positions.push_back(p);
    }
    return failed_ ? false : Fail("the vertex chunk is not closed");
}

bool Parser::Faces(ObjectSource& object) {
    std::size_t count = 0;
    if (!ChunkCount(kMaxFaces - faces_, count)) return false;
    faces_ += count;
    std::size_t read = 0;
    while (NextLine()) {
        if (toks_[0].kind == Tok::Close) {
            if (toks_.size() != 1) return Fail("text after '}'");
            if (read != count) {
                return Fail("face chunk says " + std::to_string(count) + " but holds " + std::to_string(read));
            }
            return true;
        }
        if (read == count) return Fail("more faces than the chunk says");
        // Counts face lines rather than stored faces, so the points and lines that FaceLine drops
        // still match the chunk's declared count.
        ++read;
        if (!FaceLine(object)) return false;
    }
    return failed_ ? false : Fail("the face chunk is not closed");
}

// "n V(...) M(m) UV(...)": faces of three or more corners are kept; points and lines are skipped.
bool Parser::FaceLine(ObjectSource& object) {
    long long corners = 0;
    if (toks_[0].kind != Tok::Word || !ToInt(toks_[0].text, corners) || corners < 1 ||
        corners > static_cast<long long>(kMaxFaceCorners)) {
        return Fail("a face starts with its corner count (1 to " + std::to_string(kMaxFaceCorners) + ")");
    }
    const std::size_t n = static_cast<std::size_t>(corners);
    std::size_t i = 1, first = 0, count = 0, vFirst = 0, uvFirst = 0;
    bool hasV = false, hasUv = false;
    long long material = -1;
    std::string_view name;
    // Groups may come in any order, so only the places of V and UV are noted here and their
    // numbers are read after the loop. If a group is repeated, the last one counts.
    while (NextGroup(i, name, first, count)) {
        if (name == "V") {
            if (count != n) return Fail("V(...) needs " + std::to_string(n) + " indices");
            hasV = true;
            vFirst = first;
        } else if (name == "M") {
            if (count != 1 || !ToInt(toks_[first].text, material) || material < -1 ||
                material >= static_cast<long long>(kMaxMaterials)) {
                return Fail("bad M(...)");
            }
        } else if (name == "UV") {
            if (count != 2 * n) return Fail("UV(...) needs " + std::to_string(2 * n) + " numbers");
            hasUv = true;
            uvFirst = first;
        }
    }
    if (failed_) return false;
    if (!hasV) return Fail("a face without V(...)");
    // Skipped before its indices are read or its material noted, so neither can fail the later
    // range checks.
    if (n < 3) return true;
    // A face of n corners makes n - 2 triangles: 2 for a quad, 3 for a pentagon. Comparing with
    // what is left avoids a sum that goes over the limit first.
    if (n - 2 > kMaxTriangles - triangles_) return Fail("too many triangles");
    triangles_ += n - 2;
    const std::size_t start = object.corners.size();
    for (std::size_t k = 0; k < n; ++k) {
        long long v = -1;
        if (toks_[vFirst + k].kind != Tok::Word || !ToInt(toks_[vFirst + k].text, v) || v < 0 ||
            v >= static_cast<long long>(kMaxVertices)) {
            return Fail("bad vertex index in V(...)");
        }
        // Without a UV group each corner still gets the pair (0, 0), so uvs keeps two entries per
        // corner. With one, corner k has its pair at uvFirst + 2k.
        float u = 0.0f, w = 0.0f;
        if (hasUv && (toks_[uvFirst + 2 * k].kind != Tok::Word || toks_[uvFirst + 2 * k + 1].kind != Tok::Word ||
                      !ToNumber(toks_[uvFirst + 2 * k].text, u) || !ToNumber(toks_[uvFirst + 2 * k + 1].text, w))) {
            return Fail("bad number in UV(...)");
        }
        object.corners.push_back(static_cast<std::uint32_t>(v));
        object.uvs.push_back(u);
        object.uvs.push_back(w);
    }
    // The face refers to its corners by start and length in the object's shared list, so corners
    // must be added in one unbroken run. Material -1 stands for no material.
    object.faces.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(n), static_cast<int>(material)});
    if (material > maxMaterial_) maxMaterial_ = static_cast<int>(material);
    return true;
}

// Material references, the frame tree (each object hangs from the nearest earlier object one level
// up) and the model's bounds.
bool Parser::Finish() {
    if (maxMaterial_ >= static_cast<int>(out_.materials.size())) {
        return Fail("a face uses material " + std::to_string(maxMaterial_) + " of " +
                    std::to_string(out_.materials.size()));
    }
    std::vector<int> lastAtDepth;
    bool any = false;
    for (std::size_t i = 0; i < out_.frames.size(); ++i) {
        FrameData& f = out_.frames[i];
        const int depth = depths_[i];
        // Depths 0, 1, 1, 2, 0, 1 give parents -1, 0, 0, 2, -1, 4. A parent is thus an earlier
        // frame, which InstanceFrameMatrices needs. If the level above has had no object yet, as
        // when depth 3 follows depth 0, the frame becomes a root.
        f.parent = depth > 0 && depth - 1 < static_cast<int>(lastAtDepth.size()) ? lastAtDepth[depth - 1] : -1;
        // Levels jumped over are filled with -1, so a later object just below such a level becomes
        // a root too.
        if (static_cast<int>(lastAtDepth.size()) <= depth) lastAtDepth.resize(depth + 1, -1);
        lastAtDepth[depth] = static_cast<int>(i);
        // Objects without vertices still take part in the tree above but not in the bounds, which
        // start from the first object that has points instead of from a default box.
        if (!hasPoints_[i]) continue;
        if (!any) {
            out_.min = f.min;
            out_.max = f.max;
            any = true;
        }
        out_.min = {std::min(out_.min.x, f.min.x), std::min(out_.min.y, f.min.y), std::min(out_.min.z, f.min.z)};
        out_.max = {std::max(out_.max.x, f.max.x), std::max(out_.max.y, f.max.y), std::max(out_.max.z, f.max.z)};
    }
    out_.vertexCount = vertices_;
    // This includes points and lines that FaceLine dropped, so it can be larger than the number of
    // faces built into the frames.
    out_.faceCount = faces_;
    out_.serial = nextSerial.fetch_add(1);
    return true;
}

}  // namespace

bool Parse(std::string_view bytes, std::string_view folder, ModelData& out, std::string& error,
           std::vector<std::string>* notes) {
    // Clears out first, so nothing from an earlier parse stays. After a failure it may hold part
    // of the document and should be thrown away, as LoadModelData does.
    out = ModelData{};
    Parser parser(bytes, folder, out, notes);
    return parser.Run(error);
}

}  // namespace kit::mqo
