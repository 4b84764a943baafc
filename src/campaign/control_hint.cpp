// The control hint screen before a battle.
#include "campaign/control_hint.h"

#include <algorithm>
#include <iterator>

#include "app/game.h"
#include "app/screen.h"

namespace zv {

namespace {

// Builds the key help shown before a battle and puts it on the loading screen. When asked to wait,
// it keeps redrawing the text until a fresh press arrives, the window closes or the kit ends.
constexpr const char* kCommonLines =
    "Rキーで自分の艦付近に帰還出来ます。|Mキーを押して行くとカメラモードが切り替わります。|別途　1キーで「離艦　空」に切り替わります。|2キーで「離艦　地」に切り替わります。|3キーで「操艦」に切り替わります。|Ｈキーで戦況確認画面を開きます。| |左クリックで砲撃。|マウスの真ん中ボタンの回転/上下等で|兵装が複数ある場合は変更する事が可能。|Ｑキーを押す事で「秋津洲流戦闘航海術」|(捨て錨回頭)が可能。|「Ctrl+A」キーで「全砲門一斉射」モード|Ctrlキー+Aキーをもう一度押すと解除。|マウスの右クリック（集中砲撃）|マウスの右クリックの長押し（集中砲火）";
constexpr const char* kStartPrompt = "| |何かキーを押すと任務を開始します。";
constexpr const char* kChatKeys = "|エンターキーでチャットの開始　チャットの送信、エンターキー|チャットの切り替えTABキー";
constexpr int kTextX = 40;

// A counter of 1 marks a press that has just begun; held keys count higher and are ignored.
bool AnyPress(const KeyCounters& k) {
    if (k.leftButton == 1) return true;
    return std::any_of(std::begin(k.key), std::end(k.key), [](int c) { return c == 1; });
}

}  // namespace

std::string ControlHintText(HintForm form) {
    std::string text = kCommonLines;
    if (form == HintForm::StartPrompt) text += kStartPrompt;
    if (form == HintForm::ChatKeys) text += kChatKeys;
    return text;
}

int ShowControlHint(Game& g, HintForm form, bool waitForKey) {
    if (g.run.KitEnded || !g.kit.Initialised()) return -1;
    const std::string text = ControlHintText(form);
    ShowLoading(g, text, kTextX, 1);
    if (!waitForKey) return 0;
    // Works on a copy: g.keys changes only when the hint is answered, after SpendInput has used up
    // the press so that it does not also act on the next screen.
    KeyCounters keys = g.keys;
    ReadKeys(g, keys);  // keys already held when the hint opens do not dismiss it
    while (true) {
        if (g.kit.ProcessMessages() != 0 || g.run.KitEnded) return -1;
        ReadKeys(g, keys);
        if (AnyPress(keys)) break;
        ShowLoading(g, text, kTextX, 0);
    }
    SpendInput(keys);
    g.keys = keys;
    return 0;
}

}  // namespace zv
