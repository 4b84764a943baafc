#!/usr/bin/env python3
"""Fights every campaign mission with zvsim and prints the balance table (Markdown) on stdout.

For each mission, a reference ship of its sea level and a weaker one sortie in turn, flown by the
computer (--player-ai hunt), over ten seeds each. A mission is balanced when the reference ship wins
at least 6 of 10, the weaker one loses at least 1 of 10, and every battle ends (victory, defeat or
the mission's time limit) within the run's frame budget.

    python3 tools/balance/balance_table.py [GAME_FOLDER] [--seeds N] [--jobs N] > docs/balance.md
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The ship a player who builds sensibly sorties with at each sea level, and a weaker one: the
# starting ship first, then the enemy's own designs as stand-ins for the player's growing fleet.
STARTER = None  # the first starting ship, zvsim's default
TIERS = [
    ("starting ship", STARTER),
    ("destroyer (DD_Yagasumi)", "Data\\Ship\\Enemy\\DD_Yagasumi.dat"),
    ("light cruiser (CL_Sendai)", "Data\\Ship\\Enemy\\CL_Sendai.dat"),
    ("heavy cruiser (CA_Ibuki)", "Data\\Ship\\Enemy\\CA_Ibuki.dat"),
    ("battleship (BB_Hakusan)", "Data\\Ship\\Enemy\\BB_Hakusan.dat"),
]
WEAKEST = ("patrol boat (PB_Kamome)", "Data\\Ship\\Enemy\\PB_Kamome.dat")
# Sea level -> index into TIERS of the reference ship.
LEVEL_TIER = {0: 0, 1: 0, 2: 1, 3: 1, 4: 2, 5: 2, 6: 3, 7: 3, 8: 4, 9: 4, 10: 4}

UNDECIDED, FAILED, COMPLETE = 0, 1, 2  # zvsim's "result"
FRAMES_WITHOUT_LIMIT = 60 * 60 * 20  # twenty minutes of battle when the mission sets no time limit


def missions(content):
    sea = os.path.join(content, "Sea")
    for name in sorted(os.listdir(sea)):
        if not re.match(r"^[0-8]\d_.*\.txt$", name):  # 9x are the simulator's own test seas
            continue
        text = open(os.path.join(sea, name), encoding="utf-8").read()
        def field(key):
            m = re.search(r"^@%s,([^\r\n]*)" % key, text, re.M)
            return m.group(1) if m else None
        level = int(field("SeaLavel") or 0)
        limit = field("SeaSetTimeLimit")
        seconds = int(limit.split(",")[0]) if limit else None
        yield {"file": name, "title": field("Title") or name, "level": level, "limit": seconds}


def fight(game, mission, ship, seed, frames):
    args = [os.path.join(game, "zvsim"), "Data\\Sea\\" + mission, "--seed", str(seed), "--player-ai", "hunt",
            "--frames", str(frames)]
    if ship:
        args += ["--player-ship", ship]
    out = subprocess.run(args, cwd=game, capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        raise RuntimeError("%s: %s" % (" ".join(args), out.stderr.strip()))
    j = json.loads(out.stdout)
    return j["result"], j["frames"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game", nargs="?", default=os.path.join(ROOT, "build", "game"))
    parser.add_argument("--seeds", type=int, default=10)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    a = parser.parse_args()

    rows = []
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for m in missions(os.path.join(ROOT, "content")):
            tier = LEVEL_TIER.get(m["level"], len(TIERS) - 1)
            reference = TIERS[tier]
            weaker = TIERS[tier - 1] if tier > 0 else WEAKEST
            # The limit's frames and a margin: a battle still running there has not ended.
            frames = m["limit"] * 60 + 600 if m["limit"] else FRAMES_WITHOUT_LIMIT
            runs = {}
            for role, (_, ship) in (("reference", reference), ("weaker", weaker)):
                runs[role] = [pool.submit(fight, a.game, m["file"], ship, seed, frames)
                              for seed in range(1, a.seeds + 1)]
            res = {role: [f.result() for f in fs] for role, fs in runs.items()}
            rows.append((m, reference[0], weaker[0], res, frames))
            print("%s done" % m["file"], file=sys.stderr)

    def count(results, wanted):
        return sum(1 for r, _ in results if r in wanted)

    print("# Mission balance\n")
    print("Made by `python3 tools/balance/balance_table.py > docs/balance.md` from the built game folder "
          "(zvsim, the player's ship flown by the computer with `--player-ai hunt`, seeds 1 to %d). "
          "Goals: the reference ship wins at least 6 of %d; the weaker ship loses at least 1; every battle "
          "ends within its time limit (or within %d minutes where the mission sets none).\n"
          % (a.seeds, a.seeds, FRAMES_WITHOUT_LIMIT // 3600))
    print("| mission | level | time limit | reference ship | won | weaker ship | lost | unended | longest | meets goals |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for m, ref, weak, res, frames in rows:
        ref_won = count(res["reference"], {COMPLETE})
        weak_lost = count(res["weaker"], {FAILED})
        unended = count(res["reference"] + res["weaker"], {UNDECIDED})
        longest = max(f for _, f in res["reference"] + res["weaker"]) / 60.0
        ok = ref_won >= 6 and weak_lost >= 1 and unended == 0
        print("| %s %s | %d | %s | %s | %d/%d | %s | %d/%d | %d | %d s | %s |" % (
            m["file"], m["title"], m["level"], "%d s" % m["limit"] if m["limit"] else "—", ref, ref_won, a.seeds,
            weak, weak_lost, a.seeds, unended, longest, "yes" if ok else "**no**"))


if __name__ == "__main__":
    main()
