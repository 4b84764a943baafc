// The damage reports the crew calls out: turrets, engines, magazines, fuel tanks, hull hits and
// the loss of a ship. Rolls are 0..10; "high" is above 4.
#include <string>

#include "battle/damage.h"

namespace zv {
namespace {

// Builds the battle's damage reports from rolls, a cause and a few flags, keeping no state between
// calls, so equal arguments give equal text. The functions for ship parts pick a pattern holding
// %s when mode is non-zero and a generic wording otherwise; LossText works with a name in either
// case. Fill then puts the name in. A '|' stands between the parts of a report.
bool High(int roll) { return roll > 4; }

// Every "%s" of `pattern` replaced by `a`.
std::string Fill(const char* pattern, const char* a) {
    // Inserted text is not scanned again, so a name that itself holds %s comes through unchanged.
    // A null `a` counts as empty text.
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += a ? a : "";
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

std::string TurretText(int mode, int roll, int cause, const char* name) {
    const bool named = mode != 0;
    // Roll 4, or a cause other than CauseCharge and CauseChain, ends here with the plain text;
    // roll 5 with CauseCharge goes on to the two-part text below.
    if (!High(roll) || cause == CausePenetration || (cause != CauseCharge && cause != CauseChain))
        return named ? Fill("%s大破！", name) : std::string("砲塔大破！！！");
    if (cause == CauseCharge) return named ? Fill("%sに被弾！|%s沈黙！！", name) : std::string("砲塔に被弾！|砲塔沈黙！！");
    return named ? Fill("%sが誘爆！！|%s沈黙！！", name) : std::string("砲塔が誘爆！！|砲塔沈黙！！");
}

std::string EngineText(int mode, int roll, int cause, int aircraft, const char* name, const char* suffix) {
    const bool named = mode != 0;
    const std::string tail = suffix ? suffix : "";
    std::string head;
    if (!High(roll) || (cause != CauseCharge && cause != CauseChain)) {
        // A named engine hit by penetration on a high roll yields nothing but the suffix; unnamed,
        // the same hit still gets a head.
        if (named && High(roll) && cause == CausePenetration) return tail;
        head = named ? Fill("%s大破！", name) : std::string(aircraft ? "エンジン大破！！！" : "主機関大破！！！");
    } else if (cause == CauseCharge) {
        head = named ? Fill("%sに直撃弾！", name) : std::string(aircraft ? "エンジンに直撃弾！" : "主機関に直撃弾！");
    } else {
        head = named ? Fill("%sが爆散！！", name) : std::string(aircraft ? "エンジンが爆散！！" : "主機関が爆散！！");
    }
    return head + tail;
}

std::string MagazineText(int mode, int roll, int roll2, int cause, const char* name) {
    const bool named = mode != 0;
    const char* head;
    if (cause == CauseChain) {
        head = High(roll) ? (named ? "%sが爆散！" : "弾薬庫が爆散！") : (named ? "%sが誘爆！" : "弾薬庫が誘爆！");
    } else {
        head = High(roll) ? (named ? "%sに被弾！" : "弾薬庫に被弾！") : (named ? "%sに直撃弾！" : "弾薬庫に直撃弾！");
    }
    // A generic head has no %s and passes through Fill unchanged. The second roll picks the tail
    // on its own: roll 3 with roll2 8 joins a low-roll head to the high-roll tail.
    return Fill(head, name) + (High(roll2) ? "|爆発炎上！！！|甚大な被害です！" : "|誘爆多数！！|損害不明！！！");
}

std::string FuelTankText(int mode, int roll, int roll2, int cause, const char* name) {
    const bool named = mode != 0;
    if (cause == CauseChain) {
        const char* head = High(roll) ? (named ? "%sが爆散！" : "燃料槽が爆散！") : (named ? "%sが誘爆！" : "燃料槽が誘爆！");
        return Fill(head, name) + (High(roll2) ? "|被害不明！" : "|損害多数！！！");
    }
    const char* head = High(roll) ? (named ? "%sに被弾！" : "燃料槽に被弾！") : (named ? "%sに直撃弾！" : "燃料槽に直撃弾！");
    return Fill(head, name) + (High(roll2) ? "|爆発！！！|被害不明！" : "|爆発炎上！！|損害多数！！！");
}

std::string HullText(int mode, int roll, int aircraft, const char* name, const char* level) {
    const bool named = mode != 0;
    // A null or empty level counts as none. Otherwise it follows the head after a '|', for
    // aircraft too.
    const bool hasLevel = level && level[0];
    std::string head;
    if (aircraft) {
        head = named ? Fill("%sに被弾！", name) : std::string("被弾！！！");
    } else if (hasLevel) {
        head = named ? Fill(High(roll) ? "%sに直撃弾！！" : "%sに被弾！", name)
                     : std::string(High(roll) ? "艦に直撃弾！！" : "艦に被弾！！！");
    } else {
        head = named ? Fill(High(roll) ? "%sに直撃弾！" : "%sに被弾！", name)
                     : std::string(High(roll) ? "艦に直撃弾！！" : "艦に被弾！！！");
    }
    if (hasLevel) head += std::string("|") + level;
    return head;
}

std::string LossText(int ownSide, int aircraft, int roll, int roll2, const char* shipName) {
    const char* pattern;
    if (aircraft) {
        pattern = ownSide ? (High(roll) ? "%sが|撃墜！！" : "%sが|撃墜された！") : "%sを|撃墜！";
    } else if (ownSide) {
        // roll2 matters here just when roll is high: roll 4 gives the same text whatever roll2 is.
        pattern = !High(roll) ? "%sが|撃沈された！" : (High(roll2) ? "%sが|爆沈しました！" : "%sが|轟沈しました！！");
    } else {
        pattern = !High(roll) ? "%sが|沈没！" : (High(roll2) ? "%sが|爆沈！！！" : "%sが|轟沈！！");
    }
    return Fill(pattern, shipName);
}

}  // namespace zv
