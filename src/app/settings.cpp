// Reading and writing "Data\Data.txt".
#include "app/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/dialog.h"
#include "app/game.h"
#include "campaign/sea_file.h"
#include "kit/credentials.h"
#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {
namespace {

// Turns the settings file into a Settings struct and back, and applies the view settings to the
// kit. ParseSettings starts from defaults, has ApplyLine match each line against kKeys and fill a
// field, and lets Normalise bring the values into range; ReadSettings may then add a password from
// the credential store. FormatSettings writes the same keys except the password, and WriteSettings
// saves that text before it touches the store.
constexpr std::size_t kLineBytes = 256;  // lines of up to 255 bytes

enum class Key {
    Fog, NearFar, BgmVol, SeVol, NameType, KillCam, OnlineId, Password,
    Zizido, Anime, Sfx, SaveId, SavePw, GSum, IPath,
    Server, ServerPort, IpEcho, IpEchoPort, Admin,
};

// length has to equal the byte length of text: ApplyLine compares that many bytes of the line with
// the whole text, so a wrong number stops the key from matching any line with a value. The colon
// in the text is what keeps "server:" apart from "serverPort:".
struct KeyPrefix {
    const char* text;
    std::size_t length;
    Key key;
};

// Checked in this order, each by exactly its own length.
constexpr KeyPrefix kKeys[] = {
    {"Fog:", 4, Key::Fog},          {"NearFar:", 8, Key::NearFar}, {"BGMVol:", 7, Key::BgmVol},
    {"SEVol:", 6, Key::SeVol},      {"NameType:", 9, Key::NameType}, {"KillCam:", 8, Key::KillCam},
    {"Qoz! ID:", 8, Key::OnlineId}, {"pw:", 3, Key::Password},     {"Zizido:", 7, Key::Zizido},
    {"Anime:", 6, Key::Anime},      {"SFX:", 4, Key::Sfx},         {"SaveID:", 7, Key::SaveId},
    {"SavePW:", 7, Key::SavePw},    {"GSum:", 5, Key::GSum},       {"iPath", 5, Key::IPath},
    {"server:", 7, Key::Server},    {"serverPort:", 11, Key::ServerPort},
    {"ipEcho:", 7, Key::IpEcho},    {"ipEchoPort:", 11, Key::IpEchoPort},
    {"admin:", 6, Key::Admin},
};

// In the three setters a null value means that the token was not there, and the field keeps what
// it had.
void SetInt(int& field, const char* value) {
    if (value) field = util::ParseInt(value);
}

void SetFloat(float& field, const char* value) {
    if (value) field = static_cast<float>(util::ParseNumber(value));
}

template <std::size_t N>
void SetText(char (&field)[N], const char* value) {
    if (value) util::CopyText(field, value);
}

void ApplyLine(const std::string& line, Settings& s) {
    const KeyPrefix* match = nullptr;
    for (const KeyPrefix& k : kKeys) {
        if (line.compare(0, k.length, k.text) == 0) {
            match = &k;
            break;
        }
    }
    if (!match) return;

    util::Tokenizer tok;
    // Takes off the key name up to the first colon; the later calls pass null to go on in the same
    // line. "Fog:1 100.0 5000.0" then yields 1, 100.0 and the rest.
    tok.Next(line.c_str(), ":");
    auto next = [&](const char* seps) { return tok.Next(nullptr, seps); };
    switch (match->key) {
    case Key::Fog: {
        SetInt(s.FogEnabled, next(" "));
        SetFloat(s.FogStart, next(" "));
        next("\r\n");  // the fog end is always derived from the view distance
        break;
    }
    case Key::NearFar:
        SetFloat(s.ViewNear, next(" "));
        SetFloat(s.ViewFar, next("\r\n"));
        break;
    case Key::BgmVol: SetInt(s.BgmVolume, next("\r\n")); break;
    case Key::SeVol: SetInt(s.SeVolume, next("\r\n")); break;
    case Key::NameType: SetInt(s.NameType, next("\r\n")); break;
    case Key::KillCam: SetInt(s.KillCam, next("\r\n")); break;
    case Key::OnlineId: SetText(s.OnlineId, next("\r\n")); break;
    case Key::Password: {
        const char* value = next("\r\n");
        SetText(s.OnlinePassword, value);
        // Records that the password came from the file and not from the credential store;
        // WriteSettings clears it after a successful save.
        if (value) s.legacyPasswordRead = true;
        break;
    }
    case Key::Zizido: SetInt(s.Zizido, next("\r\n")); break;
    case Key::Anime: SetInt(s.Anime, next("\r\n")); break;
    case Key::Sfx: SetInt(s.Sfx, next("\r\n")); break;
    case Key::SaveId: SetInt(s.SaveId, next("\r\n")); break;
    case Key::SavePw: SetInt(s.SavePw, next("\r\n")); break;
    case Key::GSum: {
        const char* value = next("\r\n");
        SetText(s.SaveDigest, value);
        // An empty digest does not count as present.
        if (value && value[0]) s.SaveDigestPresent = 1;
        break;
    }
    case Key::IPath: SetText(s.ImageFolder, next("\r\n")); break;
    // Host names end at a space too, while the other text values run to the line end and may
    // contain spaces.
    case Key::Server: SetText(s.ServerHost, next(" \r\n")); break;
    case Key::ServerPort: SetInt(s.ServerPort, next("\r\n")); break;
    case Key::IpEcho: SetText(s.IpEchoHost, next(" \r\n")); break;
    case Key::IpEchoPort: SetInt(s.IpEchoPort, next("\r\n")); break;
    case Key::Admin: SetText(s.AdminName, next("\r\n")); break;
    }
}

// Keeps the values that other code divides by or indexes with inside their working range.
void Normalise(Settings& s) {
    // Written as a negated comparison because NaN fails every comparison: ViewFar <= 0 would let
    // it through. The view distance is settled first, since the fog end and the near check depend
    // on it; 5000 gives a fog end of 4900.
    if (!(s.ViewFar > 0.0f) || !std::isfinite(s.ViewFar)) s.ViewFar = 5000.0f;
    s.FogEnd = s.ViewFar - 100.0f;
    if (!std::isfinite(s.FogStart)) s.FogStart = 0.0f;
    if (!(s.ViewNear > 0.0f) || !std::isfinite(s.ViewNear) || s.ViewNear >= s.ViewFar) s.ViewNear = 1.0f;
    if (s.NameType < 0 || s.NameType > 2) s.NameType = 0;
    // Volumes are percentages; the sound code scales them by 2.55 into the kit's 0..255.
    s.BgmVolume = std::clamp(s.BgmVolume, 0, 100);
    s.SeVolume = std::clamp(s.SeVolume, 0, 100);
    if (s.ServerPort <= 0 || s.ServerPort > 65535) s.ServerPort = 80;
    if (s.IpEchoPort <= 0 || s.IpEchoPort > 65535) s.IpEchoPort = 80;
}

}  // namespace

void ParseSettings(std::string_view bytes, Settings& s) {
    // Drops everything the struct held before, so keys missing from the text end up with their
    // defaults and not their old values.
    s = Settings{};
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        // A last line without a newline runs to the end of the text.
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        std::string line(bytes.substr(pos, next - pos));
        // The cut-off part is dropped and not read as a line of its own, because pos moves on to
        // next, which was found before the cut.
        if (line.size() > kLineBytes - 1) line.resize(util::FitBytes(line, kLineBytes - 1));
        // The tokenizer works on terminated text: a NUL byte ends the line. Without its line end, a
        // key with nothing after it yields no value and keeps its default.
        line.resize(std::strlen(line.c_str()));
        util::CutLineEnd(line);
        ApplyLine(line, s);
        Normalise(s);
        pos = next;
    }
    // For empty text the loop does not run, and this call alone derives the fog end.
    Normalise(s);
}

std::string FormatSettings(const Settings& in) {
    // Works on a copy, so a corrected view distance reaches the text but not the caller's struct.
    Settings s = in;
    if (!(s.ViewFar > 0.0f) || !std::isfinite(s.ViewFar)) s.ViewFar = 5000.0f;
    std::string out;
    char line[400];
    auto put = [&](const char* fmt, auto... args) {
        std::snprintf(line, sizeof line, fmt, args...);
        out += line;
    };
    // The fog switch, fog start and near distance are written as constants, so other values last
    // only until the next save and load. The third number is the view distance, not the fog end,
    // and ApplyLine skips it.
    put("Fog:1 100.0 %.1f\r\n", static_cast<double>(s.ViewFar));
    put("NearFar:1.0 %.1f\r\n", static_cast<double>(s.ViewFar));
    put("BGMVol:%d\r\n", s.BgmVolume);
    put("SEVol:%d\r\n", s.SeVolume);
    put("NameType:%d\r\n", s.NameType);
    put("KillCam:%d\r\n", s.KillCam);
    // The ID goes into the file only while the player has chosen to save it.
    if (s.SaveId == 1) put("Qoz! ID:%s\r\n", s.OnlineId);
    put("Zizido:%d\r\n", s.Zizido);
    put("Anime:%d\r\n", s.Anime);
    put("SFX:%d\r\n", s.Sfx);
    put("SaveID:%d\r\n", s.SaveId);
    put("SavePW:%d\r\n", s.SavePw);
    put("GSum:%s\r\n", s.SaveDigest);
    put("iPath:%s\r\n", s.ImageFolder);
    // The online keys follow the others, and only when the player set them.
    if (s.ServerHost[0]) put("server:%s\r\n", s.ServerHost);
    if (s.ServerPort != 80) put("serverPort:%d\r\n", s.ServerPort);
    if (s.IpEchoHost[0]) put("ipEcho:%s\r\n", s.IpEchoHost);
    if (s.IpEchoPort != 80) put("ipEchoPort:%d\r\n", s.IpEchoPort);
    if (s.AdminName[0]) put("admin:%s\r\n", s.AdminName);
    return out;
}

void ReadSettings(Settings& s, kit::CredentialStore* store) {
    std::string bytes;
    // A failed read counts as an empty file, which gives the defaults.
    if (!util::ReadWholeFile(SettingsPath, bytes, 1u << 20)) bytes.clear();
    ParseSettings(bytes, s);
    // A password found in the file wins; the store is asked only when there was none.
    if (s.SavePw == 1 && s.OnlinePassword[0] == '\0' && store) {
        std::string password;
        if (store->Lookup(s.OnlineId, password)) util::CopyText(s.OnlinePassword, password);
    }
}

WriteResult WriteSettings(Settings& s, kit::CredentialStore* store) {
    if (!(s.ViewFar > 0.0f) || !std::isfinite(s.ViewFar)) s.ViewFar = 5000.0f;
    // If the file can't be written, the main settings in memory fall back to fixed values, with a
    // fog end of 10000 - 100 = 9900, and the early return leaves the credential store as it was.
    if (!util::WriteFileAtomic(SettingsPath, FormatSettings(s))) {
        s.ViewFar = 10000.0f;
        s.FogEnd = s.ViewFar - 100.0f;
        s.BgmVolume = 70;
        s.SeVolume = 75;
        s.NameType = 0;
        s.KillCam = s.Zizido = s.Anime = s.Sfx = 1;
        s.SaveId = s.SavePw = 0;
        s.SaveDigest[0] = '\0';
        s.SaveDigestPresent = 0;
        return WriteResult::FileFailed;
    }
    // The file just written has no password line, so the mark no longer applies.
    s.legacyPasswordRead = false;
    // Without a store this is a failure only if there was a password to remember.
    if (!store) return s.SavePw == 1 && s.OnlinePassword[0] ? WriteResult::PasswordNotStored : WriteResult::Ok;
    if (s.SavePw == 1) {
        // An empty password is not stored and still returns Ok.
        if (s.OnlinePassword[0] && !store->Store(s.OnlineId, s.OnlinePassword)) return WriteResult::PasswordNotStored;
    } else {
        // Turning the option off removes the stored passwords of every ID, not just the current
        // one.
        store->RemoveAll();
    }
    return WriteResult::Ok;
}

void ApplyViewSettings(Game& g) {
    const Settings& s = g.settings;
    g.kit.SetLighting(false);
    g.kit.SetDefaultLight(false);
    g.kit.SetFog(s.FogEnabled != 0);
    ApplyMissionFog(g);  // the settings' fog range, unless the loaded sea sets its own
    g.kit.SetCameraNearFar(s.ViewNear, s.ViewFar);
    g.kit.SetDepthTest(true);
    g.kit.SetDepthWrite(true);
    g.kit.SetBackCulling(true);
    // The sky's normal scale of 19 suits the default view distance of 10000; a shorter one would
    // clip it at the far plane.
    const int sky = g.mission.setup.skyModel;
    if (sky != kit::kInvalid) {
        // 10000 gives 19 and 5000 gives 9.5; the height stays at 10 whatever the distance.
        const float across = s.ViewFar * 0.0019f;
        g.kit.SetModelScale(sky, {across, 10.0f, across});
    }
}

void SaveSettings(Game& g) {
    // WriteSettings stands first in the condition so that it runs on each call;
    // passwordNoticeShown only limits the message to once per Game.
    if (WriteSettings(g.settings, g.credentials) == WriteResult::PasswordNotStored && !g.passwordNoticeShown) {
        g.passwordNoticeShown = true;
        ShowMessage(g, "パスワードの保存先が見つかりません。|パスワードは記憶されないため、|次回の起動時に再入力して下さい。");
    }
}

}  // namespace zv
