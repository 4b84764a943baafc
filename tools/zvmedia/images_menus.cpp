// Menu panels and dialogs: the message dialog, the selection bars, the pause menu, the harbor
// menus, the slot and naming panels, the camera-mode labels, the key guide and the settings panel.
//
// Layouts the screens rely on (screen pixels; the full-screen panels are drawn at (0, 0)):
// - "Dialog*.png" 330 x 150, stretched by the dialog; the bottom band (y 96..142) holds the buttons.
// - "Bar.png" 128 x 64: the highlighted bar above the normal one, 128 x 32 each. "Bar2.png" 720 x 40:
//   the highlight of a list row (mission list, schedule).
// - "SubMenu1a.png" 128 x 600: five items at x 13..113, y 159-222, 237-300, 318-381, 398-461, 478-541.
// - "EditMenuA.png" harbor menu, six entries, and "menu1.png" paused-battle harbor menu, two entries:
//   entry i at x 300..500, y 150 + 56 i .. 196 + 56 i.
// - "menu2.png" save and "menu3.png" load: slot k frame at x 100..700, y 150 + 120 k .. 250 + 120 k.
// - "menu4.png" ship naming: the field at x 250..550, y 290..336; OK at (173, 390) and cancel at
//   (407, 390), 207 x 27 each.
// - "menu5.png" .. "menu8.png" camera-mode labels 200 x 64: free camera, walking, ship, shell camera;
//   "Craft1.png" and "Gr1.png" carry the free-camera and walking labels under their short names.
#include <cmath>
#include <string>
#include <vector>

#include "images_theme.h"

namespace media {
namespace {

using namespace draw;
using theme::Save;
namespace palette = theme::palette;

const std::string kMenuDir = "Img/Menu/";

Image Dialog(int variant) {
    Image img(330, 150);
    theme::NavyPanel(img, 0, 0, 330, 150, 10, 0.96f);
    if (variant > 0) {
        FillRoundRect(img, 14, 96, 316, 142, 6, Vertical(96, 142, Rgb(6, 12, 28, 0.75f), Rgb(14, 26, 52, 0.75f)));
        StrokeRoundRect(img, 14, 96, 316, 142, 6, 1, WithAlpha(palette::BrassDark, 0.9f));
        if (variant == 2) Line(img, 165, 102, 165, 136, 1, WithAlpha(palette::Brass, 0.6f));
    }
    return img;
}

Image Bars() {
    Image img(128, 64);
    // Top: highlighted, a warm brass glow.
    FillRoundRect(img, 1, 2, 127, 30, 5, [](float, float y) {
        const float t = std::fabs(y - 16) / 14;
        return Mix(Rgb(250, 214, 120, 0.85f), Rgb(170, 120, 40, 0.55f), t);
    });
    StrokeRoundRect(img, 1.5f, 2.5f, 126.5f, 29.5f, 5, 1.5f, palette::BrassLight);
    // Bottom: normal, translucent navy.
    FillRoundRect(img, 1, 34, 127, 62, 5, Vertical(34, 62, Rgb(56, 84, 136, 0.7f), Rgb(16, 30, 60, 0.7f)));
    StrokeRoundRect(img, 1.5f, 34.5f, 126.5f, 61.5f, 5, 1, WithAlpha(palette::Brass, 0.8f));
    return img;
}

Image RowBar() {
    Image img(720, 40);
    FillRoundRect(img, 1, 1, 719, 39, 6, [](float x, float) {
        const float t = std::fabs(x - 360) / 360;
        return Mix(Rgb(240, 204, 120, 0.55f), Rgb(200, 160, 80, 0.12f), t);
    });
    StrokeRoundRect(img, 1.5f, 1.5f, 718.5f, 38.5f, 6, 1.2f, WithAlpha(palette::BrassLight, 0.8f));
    return img;
}

Image PauseMenu() {
    Image img(128, 600);
    theme::NavyPanel(img, 0, 20, 140, 580, 10, 0.95f);
    text::Style head{18, 0.6f, 2};
    text::DrawCentred(img, "一時停止", 64, 70, head, theme::BrassLook(70, 92));
    Line(img, 14, 104, 114, 104, 1.5f, palette::Brass);
    const int top[5] = {159, 237, 318, 398, 478};
    const char* labels[5] = {"戦闘再開", "母港へ", "設定", "任務放棄", "終了"};
    for (int i = 0; i < 5; ++i) {
        theme::Button(img, 13, top[i] + 8, 113, top[i] + 55, labels[i], 18, false);
        if (i == 3) StrokeRoundRect(img, 15, top[i] + 10, 111, top[i] + 53, 3, 1, WithAlpha(palette::RedLight, 0.8f));
    }
    return img;
}

// A full-screen menu: a panel with a heading and entries at x 300..500, y 150 + 56 i.
Image EntryMenu(const std::string& heading, const std::vector<std::string>& entries) {
    Image img(800, 600);
    const float bottom = 150 + 56.0f * entries.size() + 20;
    theme::NavyPanel(img, 270, 70, 530, bottom, 12);
    theme::Heading(img, heading, 400, 88, 22);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const float y = 150 + 56.0f * i;
        theme::Button(img, 300, y, 500, y + 46, entries[i], 20, false);
    }
    return img;
}

Image SlotScreen(const std::string& heading) {
    Image img(800, 600);
    theme::NavyPanel(img, 60, 40, 740, 560, 14);
    theme::Heading(img, heading, 400, 58, 24);
    for (int k = 0; k < 3; ++k) {
        const float y = 150 + 120.0f * k;
        FillRoundRect(img, 100, y, 700, y + 100, 6, Vertical(y, y + 100, Rgb(30, 50, 90, 0.85f), Rgb(10, 20, 42, 0.85f)));
        StrokeRoundRect(img, 100, y, 700, y + 100, 6, 1.5f, palette::Brass);
        // The anchor slot marker sits at the left; leave a round seat for it.
        StrokeCircle(img, 132, y + 50, 20, 1.2f, WithAlpha(palette::BrassDark, 0.9f));
    }
    return img;
}

Image NamingPanel() {
    Image img(800, 600);
    theme::NavyPanel(img, 140, 200, 660, 440, 14);
    theme::Heading(img, "艦名変更", 400, 214, 22);
    text::Style small{14, 0, 0};
    text::DrawCentred(img, "艦名を入力して下さい（全角9文字まで）", 400, 262, small, theme::WhiteLook(1));
    FillRoundRect(img, 250, 290, 550, 336, 4, Vertical(290, 336, Rgb(236, 230, 210), Rgb(206, 196, 170)));
    StrokeRoundRect(img, 250, 290, 550, 336, 4, 2, palette::Brass);
    theme::Button(img, 173, 390, 380, 417, "決定", 18, false);
    theme::Button(img, 407, 390, 614, 417, "取消", 18, false);
    return img;
}

Image ModeLabel(const std::string& label, const std::string& caption) {
    Image img(200, 64);
    theme::NavyPanel(img, 2, 2, 198, 60, 8, 0.88f);
    text::Style big{24, 0.8f, 2};
    text::DrawCentred(img, label, 100, 6, big, theme::BrassLook(8, 36));
    text::Style small{12, 0, 1};
    text::DrawCentred(img, caption, 100, 38, small, theme::WhiteLook(1));
    return img;
}

Image KeyGuide() {
    Image img(230, 300);
    theme::NavyPanel(img, 0, 0, 230, 300, 10, 0.85f);
    text::Style head{16, 0.5f, 1};
    text::DrawCentred(img, "操作説明", 115, 12, head, theme::BrassLook(12, 30));
    Line(img, 20, 36, 210, 36, 1, palette::Brass);
    const char* lines[][2] = {{"左クリック", "ブロック設置"}, {"右クリック", "ブロック撤去"}, {"ホイール", "ブロック選択"},
                              {"Q", "ブロック回転"},          {"T", "吸着切替"},          {"B", "ブロック一覧"},
                              {"I", "倉庫"},                  {"J", "予定"},              {"Delete", "一括撤去"},
                              {"1 / 2 / M", "視点切替"},      {"Esc", "メニュー"}};
    text::Style s{13, 0, 0};
    float y = 44;
    for (const auto& l : lines) {
        text::Draw(img, l[0], 18, y, s, theme::BrassLook(y, y + 16, 1));
        text::Draw(img, l[1], 112, y, s, theme::WhiteLook(1));
        y += 22;
    }
    return img;
}

Image SettingsPanel() {
    Image img(800, 600);
    theme::NavyPanel(img, 100, 60, 700, 540, 14);
    theme::Heading(img, "設定", 400, 76, 26);
    for (int i = 0; i < 6; ++i) {
        const float y = 150 + 56.0f * i;
        FillRoundRect(img, 140, y, 660, y + 44, 5, Solid(Rgb(8, 16, 36, 0.45f)));
        StrokeRoundRect(img, 140, y, 660, y + 44, 5, 1, WithAlpha(palette::BrassDark, 0.8f));
    }
    FillRoundRect(img, 140, 490, 660, 526, 4, Solid(Rgb(0, 0, 0, 0.35f)));
    return img;
}

}  // namespace

int WriteMenuImages(const std::filesystem::path& root) {
    int failures = 0;
    Save(root, kMenuDir + "Dialog.png", Dialog(0), failures);
    Save(root, kMenuDir + "DialogA.png", Dialog(1), failures);
    Save(root, kMenuDir + "DialogB.png", Dialog(2), failures);
    Save(root, kMenuDir + "Bar.png", Bars(), failures);
    Save(root, kMenuDir + "Bar2.png", RowBar(), failures);
    Save(root, kMenuDir + "SubMenu1a.png", PauseMenu(), failures);
    Save(root, kMenuDir + "EditMenuA.png",
         EntryMenu("母港", {"艦の読込", "艦の保存", "艦名変更", "設定", "出撃", "終了"}), failures);
    Save(root, kMenuDir + "menu1.png", EntryMenu("一時帰港中", {"戦闘に戻る", "終了"}), failures);
    Save(root, kMenuDir + "menu2.png", SlotScreen("艦の保存"), failures);
    Save(root, kMenuDir + "menu3.png", SlotScreen("艦の読込"), failures);
    Save(root, kMenuDir + "menu4.png", NamingPanel(), failures);
    Save(root, kMenuDir + "menu5.png", ModeLabel("離艦　空", "自由視点"), failures);
    Save(root, kMenuDir + "menu6.png", ModeLabel("離艦　地", "歩行視点"), failures);
    Save(root, kMenuDir + "menu7.png", ModeLabel("操艦", "艦橋視点"), failures);
    Save(root, kMenuDir + "menu8.png", ModeLabel("砲弾追尾", "弾着観測"), failures);
    Save(root, kMenuDir + "Craft1.png", ModeLabel("離艦　空", "自由視点"), failures);
    Save(root, kMenuDir + "Gr1.png", ModeLabel("離艦　地", "歩行視点"), failures);
    Save(root, kMenuDir + "操作1.png", KeyGuide(), failures);
    Save(root, kMenuDir + "SettingMenu.png", SettingsPanel(), failures);
    return failures;
}

}  // namespace media
