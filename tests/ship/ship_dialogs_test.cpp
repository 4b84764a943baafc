// The editor's load and save-as dialogs, driven through the game's file chooser by scripted input: ship
// files both ways, and a sea file loaded as a battle.
#include "ship/ship_dialogs.h"

#include <gtest/gtest.h>

#include "campaign/sea_fixture.h"
#include "ship_fixture.h"
#include "support/script.h"

namespace {

using zvtest::Tap;
using zvtest::Type;

// A ship with a hull block and a turned gun in slot 0, and the Data\Ship folder the dialogs start in.
void LayOutShip(zvtest::ShipGame& s) {
    // Writing an empty file is enough to bring the folder into being before a dialog opens on it.
    s.hg.dir.Write("Data/Ship/keep", "");
    s.Put(0, 0, 0, zvtest::kHull);
    s.Put(1, 0, 0, zvtest::kGun, 1.5707964f);
    s.Build(0);
}

// The number must run from 0 to 20, so 20 passes and 21 fails. A missing number, a subfolder or a
// bare file name without the folder fails too.
TEST(ShipDialogs, HarborSlotFilesAreRecognisedWhateverTheCase) {
    struct Case {
        const char* path;
        bool slot;
    };
    const Case cases[] = {
        {"Data\\Ship\\ShipData0.dat", true},   {"data\\ship\\shipdata20.DAT", true},
        {"Data\\Ship\\ShipData21.dat", false}, {"Data\\Ship\\ShipData.dat", false},
        {"Data\\Ship\\Old\\ShipData1.dat", false}, {"ShipData1.dat", false},
    };
    for (const Case& c : cases) EXPECT_EQ(zv::IsHarborSlotFile(c.path), c.slot) << c.path;
}

TEST(ShipDialogs, SaveAsWritesANewFileThatLoadsBack) {
    // One script feeds both dialogs: the entries at 3 and 5 answer the save, those at 50 and 52
    // the load. The names are typed without an extension, yet the file on disk ends in .dat.
    zvtest::ShipGame s(Type(3, "Yamato") + Tap(5, "RETURN") + Type(50, "Yamato") + Tap(52, "RETURN"));
    LayOutShip(s);
    ASSERT_EQ(zv::SaveShipAsDialog(s.g()), 1);
    ASSERT_TRUE(s.hg.dir.Exists("Data/Ship/Yamato.dat"));

    // With slot 0 reset first, the gun and its turn checked below can only come from the file.
    zv::ResetSlot(s.g(), 0, 1);
    ASSERT_EQ(zv::LoadShipDialog(s.g()), 0);
    EXPECT_STREQ(s.g().ships.currentPath, "Data\\Ship\\Yamato.dat");
    EXPECT_EQ(s.g().ships[0].cells[1][0][0].blockType, zvtest::kGun);
    EXPECT_FLOAT_EQ(s.g().ships[0].cells[1][0][0].rotation[1], 1.5707964f);
}

TEST(ShipDialogs, SavingOverAHarborSlotAsksFirst) {
    struct Case {
        const char* name;
        std::string answer;
        bool written;
    };
    // RETURN alone takes the preselected no, while LEFT moves to yes first.
    const Case cases[] = {
        {"no is preselected", Tap(60, "RETURN"), false},
        {"yes writes", Tap(60, "LEFT") + Tap(65, "RETURN"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::ShipGame s(Type(3, "ShipData3") + Tap(5, "RETURN") + c.answer);
        LayOutShip(s);
        // The result is 1 even when the answer is no, so only the file's presence shows whether it
        // was written.
        EXPECT_EQ(zv::SaveShipAsDialog(s.g()), 1);
        EXPECT_EQ(s.hg.dir.Exists("Data/Ship/ShipData3.dat"), c.written);
    }
}

TEST(ShipDialogs, CancellingOrAFileThatIsNoShipLoadsNothing) {
    {
        zvtest::ShipGame s(Tap(3, "ESCAPE"));
        LayOutShip(s);
        EXPECT_EQ(zv::LoadShipDialog(s.g()), -1);
        EXPECT_STREQ(s.g().ships.currentPath, "");
    }
    {
        zvtest::ShipGame s(Type(3, "notes") + Tap(5, "RETURN"));
        LayOutShip(s);
        s.hg.dir.Write("Data/Ship/notes.dat", "just some text\r\n");
        EXPECT_EQ(zv::LoadShipDialog(s.g()), -1);
        EXPECT_STREQ(s.g().ships.currentPath, "");
    }
    {
        zvtest::ShipGame s(Tap(3, "ESCAPE"));
        LayOutShip(s);
        // A cancelled save gives 0, where a cancelled load gives -1, because 0 from a load means
        // that a ship was read.
        EXPECT_EQ(zv::SaveShipAsDialog(s.g()), 0);
    }
}

TEST(ShipDialogs, ASeaFileSetsOutItsShipsFromTheFirstSlot) {
    // A sea file chosen in the load dialog: its two ships take slots 0 and 1 whatever the count was.
    zvtest::SeaGame s(Type(3, "Fleet") + Tap(5, "RETURN"));
    s.hg.dir.Write("Data/Ship/Fleet.dat",
                   "zvSea,1,0\r\n" + zvtest::Lines(zvtest::ShipBlock("Data\\Ship\\Big.dat", 0)) +
                       zvtest::Lines(zvtest::ShipBlock("Data\\Ship\\Small.dat", 1)));
    // The stale count of 5 must be replaced, not added to: the result is 2, not 7.
    s.g().mission.ShipCount = 5;
    EXPECT_EQ(zv::LoadShipDialog(s.g()), 1);
    EXPECT_EQ(s.g().mission.ShipCount, 2);
    EXPECT_STREQ(s.g().ships[0].name, "Big");
    EXPECT_EQ(s.g().ships[0].cells[1][0][0].blockType, zvtest::kEngine);
    // This name differs from the file name Small.dat, so it is not taken from the path.
    EXPECT_STREQ(s.g().ships[1].name, "小艇");
    EXPECT_STREQ(s.g().ships.currentPath, "") << "a sea file is no ship path";
}

}  // namespace
