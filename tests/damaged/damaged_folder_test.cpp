// The real game, headless, started in a copy of the game folder in which one file it reads at start-up
// or in battle is damaged; an input script takes it into the duel and out again. Whatever the damage,
// the game neither crashes nor hangs, tells the player where the player must know, and leaves no file
// it writes half-written.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

enum class Damage { Truncated, RandomBytes, Empty, Directory, Unreadable };

const char* Name(Damage d) {
    switch (d) {
        case Damage::Truncated: return "truncated";
        case Damage::RandomBytes: return "random_bytes";
        case Damage::Empty: return "empty";
        case Damage::Directory: return "directory";
        case Damage::Unreadable: return "unreadable";
    }
    return "?";
}

// A file the game reads, and whether losing it is something the player must be told about (a table
// the game cannot do without, the mission asked for) or something the game may quietly live with (a
// picture, a sound, a model: drawn or played without it). Half a file still holds readable lines, so
// only the damages that leave nothing readable must be told.
struct GameFile {
    const char* path;  // on disk, inside the game folder
    const char* told;  // what a message to the player must say (UTF-8), or nullptr
};

const GameFile kFiles[] = {
    {"Data/Data.txt", nullptr},
    {"Data/BlockList.txt", "BlockList.txtを読み込めません"},
    {"Data/CannonList.txt", "CannonList.txtを読み込めません"},
    {"Data/ItemList.txt", nullptr},
    {"Data/ShipData.txt", nullptr},
    {"Data/AddModel.dat", nullptr},
    {"Data/Sea/01_duel.txt", "海域ファイルを読み込めません"},
    {"Data/Ship/Enemy/DD_Kirikaze.dat", nullptr},
    {"Data/Ship/Starter/Kaiko.dat", nullptr},
    {"Media/Model/sky1.mqo", nullptr},
    {"Media/Model/water1.mqo", nullptr},
    {"Media/Model/Tex/water1_wave.png", nullptr},
    {"Media/Model/Block/Turbine.mqo", nullptr},
    {"Media/Model/Block/Turbine.anim", nullptr},
    {"Media/Model/Shell/Shell_M.mqo", nullptr},
    {"Media/Model/EF_0.mqo", nullptr},
    {"Media/Img/Menu/Dialog.png", nullptr},
    {"Media/Img/EXP2/EF_EXP0003.png", nullptr},
    {"Media/SE/exp1.wav", nullptr},
    {"Media/BGM/1987.wav", nullptr},
};

struct Case {
    GameFile file;
    Damage damage;
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const GameFile& f : kFiles)
        for (Damage d : {Damage::Truncated, Damage::RandomBytes, Damage::Empty, Damage::Directory, Damage::Unreadable})
            cases.push_back({f, d});
    return cases;
}

std::string Read(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Replaces the file (a hard link to the built game's) by its damaged form; the original is untouched.
void Apply(const fs::path& file, Damage damage) {
    const std::string bytes = Read(file);
    ASSERT_FALSE(bytes.empty()) << file << " is missing from the built game folder";
    fs::remove(file);
    switch (damage) {
        case Damage::Truncated: Write(file, bytes.substr(0, bytes.size() / 2)); break;
        case Damage::RandomBytes: {
            std::mt19937 random(static_cast<unsigned>(bytes.size()));
            std::string noise(bytes.size(), '\0');
            for (char& c : noise) c = static_cast<char>(random() & 0xFF);
            Write(file, noise);
            break;
        }
        case Damage::Empty: Write(file, ""); break;
        case Damage::Directory: fs::create_directory(file); break;
        case Damage::Unreadable:
            Write(file, bytes);
            fs::permissions(file, fs::perms::none);
            break;
    }
}

// The script: a left-then-confirm pair every 40 frames answers whatever dialog is up (OK, or はい),
// and closing the window twice, with a battle in between, asks whether to quit.
std::string Script() {
    std::string s;
    for (int f = 60; f <= 1400; f += 40) {
        s += std::to_string(f) + " key LEFT down\n" + std::to_string(f + 2) + " key LEFT up\n";
        s += std::to_string(f + 10) + " key RETURN down\n" + std::to_string(f + 12) + " key RETURN up\n";
    }
    s += "400 quit\n900 quit\n";
    return s;
}

constexpr const char* kSetpriv = "/usr/bin/setpriv";

struct GameRun {
    int status = 0;       // from waitpid
    bool hung = false;
};

GameRun RunGame(const fs::path& folder, const fs::path& script, const fs::path& messages) {
    const std::string binary = (folder / "zelvane").string();
    std::vector<std::string> args;
    // Root reads every file whatever its mode: the game runs without that power so that "unreadable" bites.
    if (geteuid() == 0 && access(kSetpriv, X_OK) == 0) args = {kSetpriv, "--bounding-set=-dac_override,-dac_read_search", "--"};
    args.push_back(binary);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"ZV_KIT=headless",
                                    "ZV_INPUT_SCRIPT=" + script.string(),
                                    "ZV_MESSAGE_LOG=" + messages.string(),
                                    "ZV_START_MISSION=Data\\Sea\\01_duel.txt",
                                    "ZV_SEED=5",
                                    "HOME=" + folder.string(),
                                    "SDL_AUDIODRIVER=dummy",
                                    "ALSOFT_DRIVERS=null",
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    GameRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        run.status = -1;
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &run.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &run.status, 0);
            run.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return run;
}

// Hard links of the built game folder in a fresh folder: cheap, and the game replaces rather than
// rewrites the files it saves, so the built folder never changes. A plain copy where links fail.
void LinkCopy(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, error);
    if (!error) return;
    fs::remove_all(to, error);
    fs::copy(from, to, fs::copy_options::recursive);
}

class DamagedFolder : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (GetParam().damage == Damage::Unreadable && geteuid() == 0 && access(kSetpriv, X_OK) != 0)
            GTEST_SKIP() << "running as root without setpriv: every file is readable";
        fs::create_directories(ZV_SCRATCH_DIR);
        std::string pattern = (fs::path(ZV_SCRATCH_DIR) / "damaged-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder_ = root_ / "game";
        LinkCopy(ZV_GAME_DIR, folder_);
        // A settings file as players have them, so that it too can be damaged.
        fs::remove(folder_ / "Data" / "Data.txt");
        Write(folder_ / "Data" / "Data.txt", Read(ZV_SETTINGS_FIXTURE));
        Write(root_ / "script.txt", Script());
    }
    void TearDown() override {
        if (root_.empty()) return;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }
    fs::path root_, folder_;
};

TEST_P(DamagedFolder, TheGameSurvivesIt) {
    const Case c = GetParam();
    const fs::path damaged = folder_ / c.file.path;
    Apply(damaged, c.damage);
    const std::string settingsBefore = Read(folder_ / "Data" / "Data.txt");

    const fs::path messages = root_ / "messages.txt";
    const GameRun run = RunGame(folder_, root_ / "script.txt", messages);
    const std::string shown = Read(messages);

    ASSERT_FALSE(run.hung) << "the game hung; messages shown:\n" << shown;
    ASSERT_TRUE(WIFEXITED(run.status)) << "the game died of signal " << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0)
                                       << "; messages shown:\n" << shown;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << "messages shown:\n" << shown;
    if (c.file.told && c.damage != Damage::Truncated)
        EXPECT_NE(shown.find(c.file.told), std::string::npos)
            << "the player is never told that " << c.file.path << " is " << Name(c.damage) << "; messages shown:\n" << shown;
    RecordProperty("shown", shown);

    // Nothing half-written: no temporary file left behind, and a settings file the game rewrote is whole.
    for (const auto& entry : fs::recursive_directory_iterator(folder_ / "Data")) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path() << " was left behind";
    }
    const fs::path settings = folder_ / "Data" / "Data.txt";
    if (fs::is_regular_file(settings)) {
        const std::string after = Read(settings);
        if (after != settingsBefore) {
            EXPECT_GE(after.size(), 2u);
            EXPECT_EQ(after.substr(after.size() - 2), "\r\n") << "the rewritten settings end mid-line";
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.file.path;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name + "_" + Name(info.param.damage);
}

INSTANTIATE_TEST_SUITE_P(EveryFileEveryDamage, DamagedFolder, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
