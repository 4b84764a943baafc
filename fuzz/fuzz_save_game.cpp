// Feeds arbitrary bytes to the save game reader, as a main save and as a mod save, and checks what
// a read that succeeds must always give: texts that end inside their fields, a slot in use that
// exists, empty stacks marked empty, and a file that reads back once written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/game.h"
#include "ship/save_game.h"

namespace {

zv::SaveState Start() {
    zv::SaveState s;
    const char* names[] = {"Hull", "Gun", "Glass"};
    for (int i = 0; i < 3; ++i) {
        zv::SaveBlockMark b;
        std::strcpy(b.Name, names[i]);
        b.Encoded = i == 2;
        b.UnlockLevel = i == 2 ? 0 : 5;
        s.blocks.push_back(b);
    }
    return s;
}

template <std::size_t N>
void Terminated(const char (&text)[N]) {
    if (std::memchr(text, '\0', N) == nullptr) std::abort();
}

void Check(const zv::SaveState& s, bool modSave) {
    const zv::CampaignState& c = s.campaign;
    Terminated(c.ShipPath);
    Terminated(c.campNameA);
    Terminated(c.campNameB);
    Terminated(c.clearDeletePath);
    Terminated(c.seaText);
    Terminated(c.workText);
    if (c.CurrentSlot < -1 || c.CurrentSlot >= zv::SaveSlotCount) std::abort();
    for (const zv::ItemStack& st : s.bank) {
        Terminated(st.name);
        if (st.count <= 0 && st.itemIndex != -1 && st.name[0]) std::abort();
    }
    for (const zv::ItemStack& st : s.carried) Terminated(st.name);
    if (s.blocks.size() != 3) std::abort();
    // What was read writes out as a file that reads again.
    zv::SaveState again = Start();
    if (zv::ParseSave(zv::FormatSave(s, modSave, s.cVer), modSave, again) != zv::SaveOk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool modSave : {false, true}) {
        zv::SaveState s = Start();
        if (zv::ParseSave(bytes, modSave, s) == zv::SaveOk) Check(s, modSave);
    }
    return 0;
}
