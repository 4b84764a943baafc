// Full-screen images (800 x 600, drawn at (0, 0)): the loading backdrop, the maker logo, the title
// logos and menus, the list screens, the item screens' panels, the report sheets, the result banners, the scene text window,
// the block-list window and the maintenance notice.
#include <cmath>
#include <string>
#include <vector>

#include "images_theme.h"

namespace media {
namespace {

using namespace draw;
using theme::Save;
namespace palette = theme::palette;

// Paints the full-screen pictures and saves them under Img/Menu/. Each builder fills an in-memory
// Image and returns it, and WriteScreenImages passes the results to Save along with one shared
// failure counter. Builders keep no state between calls, so their order is free, but inside a
// builder later shapes cover earlier ones. Positions are fixed pixels that the screens must match
// when they write their own text on top. Lettering needs an open font, because text::Render
// returns an empty mask without one.
const std::string kMenuDir = "Img/Menu/";

// The dark band from y 526 to 574 deepens towards the right edge. Its two brass rules start at x
// 480, so only the right part looks framed.
Image LoadingBack() {
    Image img = theme::Backdrop();
    theme::Anchor(img, 400, 290, 300, Solid(Rgb(200, 180, 120, 0.08f)));
    FillRect(img, 0, 526, 800, 574, Horizontal(0, 800, Rgb(0, 0, 0, 0.0f), Rgb(0, 0, 0, 0.55f)));
    Line(img, 480, 526, 800, 526, 1, WithAlpha(palette::Brass, 0.6f));
    Line(img, 480, 574, 800, 574, 1, WithAlpha(palette::Brass, 0.6f));
    return img;
}

// Unlike most pictures here this one is 420 x 260, so everything is centred on x 210 instead of
// 400.
Image MakerLogo() {
    Image img(420, 260);
    FillDisc(img, 210, 100, 78, Radial(190, 80, 90, Rgb(48, 74, 124), palette::NavyDeep));
    StrokeCircle(img, 210, 100, 78, 4, palette::Brass);
    StrokeCircle(img, 210, 100, 68, 1.5f, palette::BrassDark);
    theme::Anchor(img, 210, 102, 100, Vertical(50, 150, palette::BrassLight, palette::BrassDark));
    text::Style big{34, 1.2f, 8};
    const float y = 190;
    text::DrawCentred(img, "ZELVANE WORKS", 210, y, big, theme::BrassLook(y, y + 40, 2));
    text::Style small{16, 0, 6};
    text::DrawCentred(img, "ゼ ル ヴ ァ 工 房", 210, 232, small, theme::WhiteLook(1));
    return img;
}

Image TitleLogo() {
    Image img(800, 600);
    // A soft dark glow so the title reads over a bright sky.
    for (int i = 0; i < 8; ++i) SoftBlob(img, 160 + i * 68.0f, 140, 110, Rgb(0, 6, 20, 0.18f));
    text::Style big{108, 3.0f, 6};
    // The mask is rendered before the look is built because the brass gradient needs its height.
    // Paints are evaluated in image pixels, not mask pixels, so the gradient's range is given as y
    // positions on the screen.
    text::Mask m = text::Render("ゼルヴァ改", big);
    text::Look look = theme::BrassLook(50, 50 + m.height, 4.0f);
    look.shadow = Rgb(0, 0, 0, 0.6f);
    look.shadowOffset = 5;
    text::DrawMask(img, m, std::round(400 - m.width / 2.0f), 40, look);
    Line(img, 150, 186, 650, 186, 2.5f, palette::Brass);
    Line(img, 190, 192, 610, 192, 1, palette::BrassDark);
    // A small diamond caps each end of the upper rule, reaching 6 pixels either way from its line
    // at y 186.
    for (float x : {150.0f, 650.0f})
        FillPolygon(img, {{x, 180}, {x + 6, 186}, {x, 192}, {x - 6, 186}}, Solid(palette::BrassLight));
    text::Style latin{24, 0.6f, 18};
    text::DrawCentred(img, "ZELVANE", 400, 198, latin, theme::WhiteLook(2));
    return img;
}

// Drawn on its own 800 x 600 canvas with the same origin as the title logo. Its text starts at y
// 236, below the logo's last line at y 198, so the two can be laid over each other.
Image TitleSubtitle() {
    Image img(800, 600);
    text::Style s{24, 0.8f, 4};
    text::Look look = theme::WhiteLook(2.5f);
    look.shadow = Rgb(0, 0, 0, 0.5f);
    look.shadowOffset = 2;
    text::DrawCentred(img, "〜 鋼鉄の艦隊 造艦海戦記 〜", 400, 236, s, look);
    return img;
}

// Draws one 164 x 52 button for each label. The two lists run in parallel and centres is indexed
// without a check, so it needs at least as many values as labels. Centres must be more than 52
// apart to keep buttons from touching, and at most 574 to stay on the canvas; the lowest one used
// is 562, which ends at 588.
Image TitleMenu(const std::vector<std::string>& labels, const std::vector<float>& centres) {
    Image img(800, 600);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const float cy = centres[i];
        FillRoundRect(img, 318, cy - 26, 482, cy + 26, 8, Vertical(cy - 26, cy + 26, Rgb(40, 64, 110, 0.85f), Rgb(10, 20, 44, 0.85f)));
        StrokeRoundRect(img, 318.5f, cy - 25.5f, 481.5f, cy + 25.5f, 8, 2, palette::Brass);
        StrokeRoundRect(img, 323, cy - 21, 477, cy + 21, 5, 0.8f, WithAlpha(palette::BrassDark, 0.9f));
        text::Style s{28, 1.0f, 6};
        const text::Mask m = text::Render(labels[i], s);
        // Centring uses the whole mask, which spans the font's ascender to descender. Labels of
        // the same style therefore share a baseline position in their buttons, whatever glyphs
        // they hold.
        text::DrawMask(img, m, std::round(400 - m.width / 2.0f), std::round(cy - m.height / 2.0f),
                       theme::BrassLook(cy - m.height / 2.0f, cy + m.height / 2.0f, 2));
    }
    return img;
}

// A list screen: the heading, the list frame (rows from y 165, arrows at 140 and 370) and the
// details area below from y 395; "戻る" is drawn by the screen at (600, 90).
Image ListScreen(const std::string& heading) {
    Image img = theme::Backdrop();
    theme::NavyPanel(img, 20, 20, 780, 585, 14, 0.9f);
    theme::Heading(img, heading, 400, 36, 28);
    FillRoundRect(img, 34, 132, 766, 392, 8, Solid(Rgb(4, 10, 26, 0.55f)));
    StrokeRoundRect(img, 34, 132, 766, 392, 8, 1.2f, palette::Brass);
    // Four faint separators at y 205, 245, 285 and 325 split the area from 165 to 365 into five
    // rows of 40 pixels. The loop starts at 1 because the top edge of the first row gets no line.
    for (int r = 1; r < 5; ++r) Line(img, 60, 165 + 40.0f * r, 740, 165 + 40.0f * r, 1, Rgb(198, 164, 92, 0.18f));
    FillRoundRect(img, 34, 396, 766, 574, 8, Solid(Rgb(4, 10, 26, 0.55f)));
    StrokeRoundRect(img, 34, 396, 766, 574, 8, 1.2f, palette::Brass);
    return img;
}

// The left and right frames share the same height, and the right one is fainter. The anchor's x of
// 583 is the middle of the right frame, (400 + 766) / 2.
Image AcquiredScreen() {
    Image img = theme::Backdrop();
    theme::NavyPanel(img, 20, 20, 780, 585, 14, 0.9f);
    theme::Heading(img, "獲得物報告", 400, 36, 28);
    FillRoundRect(img, 34, 110, 390, 570, 8, Solid(Rgb(4, 10, 26, 0.55f)));
    StrokeRoundRect(img, 34, 110, 390, 570, 8, 1.2f, palette::Brass);
    FillRoundRect(img, 400, 110, 766, 570, 8, Solid(Rgb(4, 10, 26, 0.35f)));
    StrokeRoundRect(img, 400, 110, 766, 570, 8, 1.2f, WithAlpha(palette::BrassDark, 0.9f));
    theme::Anchor(img, 583, 300, 160, Solid(Rgb(198, 164, 92, 0.10f)));
    return img;
}

// The item screens' wells: a dark sunken square under each icon.
void Well(Image& img, float x, float y, float w, float h, Colour rim) {
    // The caller passes the icon's own rectangle, and the fill and rim grow outwards from it, so
    // the icon does not cover the rim. A 64-pixel icon gets a 68-pixel well, which leaves 4 pixels
    // between neighbours at a pitch of 72.
    FillRoundRect(img, x - 2, y - 2, x + w + 2, y + h + 2, 6, Solid(Rgb(2, 6, 18, 0.78f)));
    StrokeRoundRect(img, x - 1.5f, y - 1.5f, x + w + 1.5f, y + h + 1.5f, 6, 1.2f, rim);
}

// Takes two opposite corners, unlike Well, which takes a position and a size. The outline is inset
// by half a pixel.
void DiscardWell(Image& img, float x0, float y0, float x1, float y1) {
    FillRoundRect(img, x0, y0, x1, y1, 6, Vertical(y0, y1, Rgb(80, 20, 18, 0.75f), Rgb(36, 8, 8, 0.8f)));
    StrokeRoundRect(img, x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f, 6, 1.4f, WithAlpha(palette::RedLight, 0.8f));
}

void InfoPanel(Image& img, float x0, float y0, float x1, float y1) {
    FillRoundRect(img, x0, y0, x1, y1, 8, Solid(Rgb(4, 10, 26, 0.6f)));
    StrokeRoundRect(img, x0, y0, x1, y1, 8, 1.2f, palette::Brass);
}

// The y is that of the upper rule. The thinner one lies 4 pixels lower and the diamond reaches 5
// pixels above and below y, so a title has to end above y - 5.
void TitleRule(Image& img, float cx, float y) {
    Line(img, cx - 80, y, cx + 80, y, 2, palette::Brass);
    Line(img, cx - 68, y + 4, cx + 68, y + 4, 1, palette::BrassDark);
    FillPolygon(img, {{cx, y - 5}, {cx + 5, y}, {cx, y + 5}, {cx - 5, y}}, Solid(palette::BrassLight));
}

// The harbor's warehouse: 30 wells (10 x 3 from (40, 80), 72 apart), the five carried slots at
// y 392, the discard well, "戻る" at the top right and the panel that describes an item. The
// screen writes the title, the labels and the counts.
Image WarehouseScreen() {
    Image img = theme::Backdrop();
    theme::NavyPanel(img, 20, 16, 780, 585, 14, 0.92f);
    TitleRule(img, 400, 58);
    FillRoundRect(img, 30, 72, 770, 298, 8, Solid(Rgb(4, 10, 26, 0.35f)));
    // The index runs along a row first. The integer division e / 10 has to happen before the float
    // multiplication, or the wells would drift down in a slope. For e = 23 the column is 3 and the
    // row 2, which puts the well at (256, 224).
    for (int e = 0; e < 30; ++e) Well(img, 40 + 72.0f * (e % 10), 80 + 72.0f * (e / 10), 64, 64, WithAlpha(palette::BrassDark, 0.95f));
    FillRoundRect(img, 30, 384, 400, 464, 8, Solid(Rgb(4, 10, 26, 0.35f)));
    // The fifth slot starts at x 328 and ends at 392, just inside the strip that ends at 400.
    for (int c = 0; c < 5; ++c) Well(img, 40 + 72.0f * c, 392, 64, 64, palette::Brass);
    DiscardWell(img, 616, 392, 752, 456);
    theme::Button(img, 680, 28, 760, 60, "", 18, false);
    InfoPanel(img, 34, 470, 766, 574);
    return img;
}

// The carried items over the battle: a panel in the middle, clear around it.
Image CarriedScreen() {
    // Starts from an empty image and not from Backdrop, since the battle has to stay visible
    // around the panel.
    Image img(800, 600);
    theme::NavyPanel(img, 180, 142, 620, 470, 14, 0.97f);
    TitleRule(img, 400, 192);
    // The five slots span x 224 to 576, the same width as the discard well below them. A change to
    // the pitch or the start has to be made in both.
    for (int c = 0; c < 5; ++c) Well(img, 224 + 72.0f * c, 204, 64, 64, palette::Brass);
    DiscardWell(img, 224, 280, 576, 316);
    theme::Button(img, 516, 158, 596, 190, "", 18, false);
    InfoPanel(img, 194, 328, 606, 456);
    return img;
}

// A paper report: heading, the seal, a ship drawing on the left, ruled lines for x 385.. text.
Image ReportSheet(const std::string& heading, unsigned seed) {
    // The seed picks the paper's texture, and seed + 1 and seed + 2 wear the two halves of the
    // seal, so the halves do not show the same worn spots.
    Image img(800, 600);
    theme::PaperSheet(img, 30, 30, 770, 570, seed);
    text::Style h{34, 1.0f, 10};
    text::DrawCentred(img, heading, 400, 62, h, theme::InkLook());
    Line(img, 250, 112, 550, 112, 2, WithAlpha(palette::Ink, 0.85f));
    // A red seal at the top right.
    StrokeRoundRect(img, 640, 56, 712, 128, 4, 4, WithAlpha(palette::Red, 0.85f));
    text::Style seal{26, 1.0f, 0};
    text::Mask m1 = text::Render("軍令", seal), m2 = text::Render("部印", seal);
    text::Wear(m1, 0.25f, seed + 1);
    text::Wear(m2, 0.25f, seed + 2);
    text::Look red = theme::RedLook();
    // The stock red fill is replaced so that the letters have the same 0.85 opacity as the seal's
    // frame.
    red.fill = Solid(WithAlpha(palette::Red, 0.85f));
    // The x of 676 is the middle of the frame, (640 + 712) / 2. It needs no rounding here, as
    // unturned masks are snapped to whole pixels when painted.
    text::DrawMask(img, m1, 676 - m1.width / 2.0f, 60, red);
    text::DrawMask(img, m2, 676 - m2.width / 2.0f, 92, red);
    theme::ShipSilhouette(img, 70, 330, 270, Rgb(44, 34, 26, 0.6f));
    for (int i = 0; i < 5; ++i) Line(img, 60, 334 + 6.0f * i, 360, 334 + 6.0f * i, 1, Rgb(44, 34, 26, 0.25f));
    // The gaps are uneven (40, 40, 60, 60, 40, 60), so text meant to sit on these lines must use
    // these y values and not a fixed step.
    for (float y : {228.0f, 268.0f, 308.0f, 368.0f, 428.0f, 468.0f, 528.0f})
        Line(img, 380, y, 740, y, 1, Rgb(44, 34, 26, 0.3f));
    return img;
}

// "任務完了" / "任務失敗": a stamped banner over the middle of the screen.
Image ResultBanner(const std::string& label, Colour ink, unsigned seed) {
    Image img(800, 600);
    // The dark band fades to nothing on all four sides. Both factors are 1 at (400, 300), giving
    // an alpha of 0.55, while at (40, 300) fx is 0.1 and the alpha falls to about 0.04.
    FillRect(img, 0, 206, 800, 394, [](float x, float y) {
        const float fy = 1 - std::fabs(y - 300) / 94, fx = 1 - std::fabs(x - 400) / 400;
        return Rgb(0, 0, 0, 0.55f * SmoothStep(0.02f, 0.4f, fy) * SmoothStep(0.02f, 0.5f, fx));
    });
    // In radians, about 4 degrees. With y pointing down a negative angle lifts the right side, by
    // about 19 pixels at the end of the frame. The frame and the text must use the same value to
    // stay parallel.
    const float angle = -0.07f;
    // The stamp's frame, turned with the text.
    const float c = std::cos(angle), s = std::sin(angle);
    // Returns a distance function for a rounded box with half sizes hx and hy. It turns the pixel
    // back by the angle and measures against an upright box. The inner lambda copies its values
    // because it outlives the parameters hx and hy.
    auto turned = [&](float hx, float hy) {
        return [=](float px, float py) {
            const float dx = px - 400, dy = py - 300;
            return RoundRectSdf(400 + dx * c + dy * s, 300 - dx * s + dy * c, 400 - hx, 300 - hy, 400 + hx, 300 + hy, 10);
        };
    };
    auto ring = [&](float hx, float hy, float w) {
        auto f = turned(hx, hy);
        return [=](float px, float py) { return std::fabs(f(px, py)) - w; };
    };
    // Noise below 0.28 removes the ink and noise above 0.42 leaves it whole, with a soft change
    // between. It depends only on the pixel and the seed, so both rings wear in one continuous
    // pattern.
    auto wear = [=](float px, float py) {
        const float n = Fbm(px / 6.0f, py / 6.0f, seed, 3);
        return WithAlpha(ink, ink.a * SmoothStep(0.28f, 0.42f, n));
    };
    // The box from (100, 160) to (700, 440) must hold the turned ring. The outer one has half
    // sizes 280 and 110 with its thickness, and after turning reaches about 287 by 129 from the
    // centre, so a larger frame or angle needs a larger box.
    FillSdf(img, 100, 160, 700, 440, ring(275, 105, 5), wear);
    FillSdf(img, 100, 160, 700, 440, ring(258, 88, 1.6f), wear);
    text::Style st{120, 4.0f, 10};
    text::Mask m = text::Render(label, st);
    text::Wear(m, 0.3f, seed + 5);
    text::Look look;
    look.fill = Solid(ink);
    look.angle = angle;
    // DrawMask turns the text about the mask's own centre. Centring the mask on (400, 300) makes
    // that the frame's pivot too, to within half a pixel of rounding.
    text::DrawMask(img, m, std::round(400 - m.width / 2.0f), std::round(300 - m.height / 2.0f), look);
    return img;
}

// A strip of 800 x 200, not a full screen.
Image SceneWindow() {
    Image img(800, 200);
    theme::NavyPanel(img, 6, 4, 794, 196, 12, 0.86f);
    return img;
}

Image BlockListWindow() {
    Image img(800, 600);
    theme::NavyPanel(img, 0, 0, 800, 600, 14, 0.9f);
    text::Style h{24, 0.8f, 6};
    text::Draw(img, "ブロック一覧", 28, 14, h, theme::BrassLook(14, 44));
    Line(img, 24, 46, 776, 46, 1.2f, palette::BrassDark);
    // Seven boxes, each 90 wide at a pitch of 100, end at x 700.
    for (int i = 0; i < 7; ++i) {
        const float x = 10 + 100.0f * i;
        FillRoundRect(img, x, 55, x + 90, 90, 5, Vertical(55, 90, Rgb(50, 76, 124, 0.9f), Rgb(16, 30, 62, 0.9f)));
        StrokeRoundRect(img, x + 0.5f, 55.5f, x + 89.5f, 89.5f, 5, 1.2f, palette::Brass);
    }
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            // Cells are 140 x 80 starting at (50, 110), and each box is inset by 3 pixels, which
            // leaves gaps of 6. The last cell starts at (610, 430), so the grid ends at (750,
            // 510), above the closing hint at y 560.
            const float x = 50 + 140.0f * c, y = 110 + 80.0f * r;
            FillRoundRect(img, x + 3, y + 3, x + 137, y + 77, 5, Radial(x + 70, y + 40, 80, Rgb(30, 52, 92, 0.7f), Rgb(6, 12, 30, 0.7f)));
            StrokeRoundRect(img, x + 3, y + 3, x + 137, y + 77, 5, 1, WithAlpha(palette::BrassDark, 0.9f));
        }
    text::Style s{14, 0, 1};
    text::DrawRight(img, "X / Esc / B : 閉じる", 780, 560, s, theme::WhiteLook(1));
    return img;
}

Image MaintenanceNotice(const std::vector<std::string>& lines, const std::string& page) {
    Image img(800, 600);
    FillRect(img, 0, 0, 800, 600, Solid(Rgb(0, 0, 0, 0.5f)));
    // The fixed seed gives both pages the same sheet, so only the text changes between them.
    theme::PaperSheet(img, 120, 90, 680, 510, 77);
    text::Style h{28, 1.0f, 8};
    text::DrawCentred(img, "定期保守のお知らせ", 400, 124, h, theme::InkLook());
    Line(img, 220, 166, 580, 166, 2, WithAlpha(palette::Ink, 0.85f));
    text::Style s{18, 0.2f, 0};
    float y = 200;
    // Lines are neither wrapped nor clipped, so each entry must fit the sheet's width. Four lines
    // start at y 200, 234, 268 and 302; a ninth would start at 472 and run into the page number.
    for (const std::string& l : lines) {
        text::Draw(img, l, 160, y, s, theme::InkLook());
        y += 34;
    }
    text::Style small{14, 0, 0};
    text::DrawRight(img, page, 640, 470, small, theme::InkLook());
    return img;
}

}  // namespace

// Call text::OpenFont first: without a font the pictures are still built and saved, but with no
// lettering. A failed save does not end the sequence here, and the caller gets the count collected
// by Save.
int WriteScreenImages(const std::filesystem::path& root) {
    int failures = 0;
    Save(root, kMenuDir + "Back.png", LoadingBack(), failures);
    Save(root, kMenuDir + "サークルロゴ.png", MakerLogo(), failures);
    Save(root, kMenuDir + "logo1a.png", TitleLogo(), failures);
    Save(root, kMenuDir + "logo2.png", TitleSubtitle(), failures);
    Save(root, kMenuDir + "TitleMenu1.png", TitleMenu({"新規開始", "続きから", "設定", "終了"}, {336, 414, 488, 562}),
         failures);
    Save(root, kMenuDir + "TitleMenu.png", TitleMenu({"開始", "設定", "終了"}, {360, 458, 555}), failures);
    Save(root, kMenuDir + "MissoinList.png", ListScreen("任務一覧"), failures);
    Save(root, kMenuDir + "予定.png", ListScreen("予定"), failures);
    Save(root, kMenuDir + "獲得物報告.png", AcquiredScreen(), failures);
    Save(root, kMenuDir + "倉庫.png", WarehouseScreen(), failures);
    Save(root, kMenuDir + "装備品.png", CarriedScreen(), failures);
    Save(root, kMenuDir + "戦果報告.png", ReportSheet("戦果報告", 41), failures);
    Save(root, kMenuDir + "戦況報告.png", ReportSheet("戦況報告", 43), failures);
    // Success and failure differ in ink, gold against red, and in seed, so the worn spots differ
    // as well.
    Save(root, kMenuDir + "任務完了.png", ResultBanner("任務完了", Rgb(238, 198, 100, 0.96f), 51), failures);
    Save(root, kMenuDir + "任務失敗.png", ResultBanner("任務失敗", Rgb(206, 36, 28, 0.96f), 53), failures);
    Save(root, kMenuDir + "Window.png", SceneWindow(), failures);
    Save(root, kMenuDir + "BlockList.png", BlockListWindow(), failures);
    Save(root, kMenuDir + "メンテナンスa.png",
         MaintenanceNotice({"まもなくサーバーの定期保守が始まります。", "毎日 0時 前後の数分間、", "艦隊募集と通信室は使えません。"},
                           "1 / 2"),
         failures);
    Save(root, kMenuDir + "メンテナンスb.png",
         MaintenanceNotice({"保守の間に出撃中の艦隊は", "通信が切れることがあります。", "保守の終了後に改めて", "艦隊を募集して下さい。"},
                           "2 / 2"),
         failures);
    return failures;
}

}  // namespace media
