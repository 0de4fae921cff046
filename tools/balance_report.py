#!/usr/bin/env python3
"""Turns headless careers into the balancing report: one CSV row per race and one picture.

    python3 tools/balance_report.py --runs build/balance/runs --csv build/balance/races.csv \\
        --png docs/balance.png

Each file STRATEGY-SEED.jsonl in --runs holds the race lines of one career, as
`holdrace --headless --autoplay STRATEGY --races N --seed SEED` prints them. scripts/balance.sh
runs the careers and then this script.

A race is on its level's first pass when the progress level before it has not yet moved past that
level (a fresh career starts at progress level 1); races on a level after that are revisits. The
picture shows, per strategy: the win rate per level (first pass and revisits apart), how long races
last, resets per race (player and rivals) and ability activations per race.
"""

import argparse
import collections
import csv
import glob
import json
import os
import sys

COLUMNS = [
    "strategy", "seed", "race", "level", "progressBefore", "progressAfter", "firstPass", "won",
    "seconds", "rivals", "levelRivals", "playerResets", "rivalResets", "abilityActivations", "money",
    "stuckSeconds",
]
STRATEGY_ORDER = ["careful", "reckless", "idle"]
COLOURS = {"careful": "#2a7fd4", "reckless": "#e0562b", "idle": "#8a8a8a"}
# What a careful driver should win on a first pass: about 95 % on level 1 falling to about 60 % on 5.
TARGET_FIRST = {1: 0.95, 2: 0.86, 3: 0.78, 4: 0.69, 5: 0.60}
RACE_SECONDS = (25, 60)  # the intended length of a race
RACE_LIMIT_SECONDS = 90


def fail(message):
    print(f"balance_report: {message}", file=sys.stderr)
    sys.exit(1)


def read_career(path, strategy, seed):
    """The races of one career file, in order, with first-pass flags; skips lines that are not races."""
    rows = []
    progress = 1
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            try:
                race = json.loads(line)
            except json.JSONDecodeError as e:
                fail(f"{path}:{number}: not JSON ({e.msg})")
            if not isinstance(race, dict) or "race" not in race or "levelIndex" not in race:
                continue  # e.g. a --profile line
            try:
                level = int(race["levelIndex"])
                after = int(race["progressLevel"])
                row = {
                    "strategy": strategy,
                    "seed": seed,
                    "race": int(race["race"]),
                    "level": level,
                    "progressBefore": progress,
                    "progressAfter": after,
                    "firstPass": 1 if progress <= level else 0,
                    "won": 1 if race["result"] == "won" else 0,
                    "seconds": float(race["seconds"]),
                    "rivals": int(race["rivals"]),
                    "levelRivals": int(race["levelRivals"]),
                    "playerResets": int(race["playerResets"]),
                    "rivalResets": int(race["rivalResets"]),
                    "abilityActivations": int(race["abilityActivations"]),
                    "money": int(race["money"]),
                    "stuckSeconds": race.get("stuckSeconds", ""),
                }
            except (KeyError, TypeError, ValueError) as e:
                fail(f"{path}:{number}: a race line without a usable {e}")
            rows.append(row)
            progress = after
    return rows


def read_runs(folder):
    files = sorted(glob.glob(os.path.join(folder, "*-*.jsonl")))
    if not files:
        fail(f"no career files (STRATEGY-SEED.jsonl) in {folder}")
    rows = []
    for path in files:
        name = os.path.basename(path)[: -len(".jsonl")]
        strategy, _, seed = name.rpartition("-")
        if not strategy or not seed.isdigit():
            fail(f"{path}: the name is not STRATEGY-SEED.jsonl")
        rows.extend(read_career(path, strategy, int(seed)))
    if not rows:
        fail(f"the career files in {folder} hold no races")
    return rows


def write_csv(rows, path):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=COLUMNS)
        writer.writeheader()
        writer.writerows(rows)


def strategies_of(rows):
    present = {r["strategy"] for r in rows}
    return [s for s in STRATEGY_ORDER if s in present] + sorted(present - set(STRATEGY_ORDER))


def win_rates(rows):
    """{(strategy, level, firstPass): (wins, races)}"""
    tally = collections.defaultdict(lambda: [0, 0])
    for r in rows:
        t = tally[(r["strategy"], r["level"], r["firstPass"])]
        t[0] += r["won"]
        t[1] += 1
    return {k: tuple(v) for k, v in tally.items()}


def mean_by_level(rows, strategy, key):
    sums = collections.defaultdict(lambda: [0.0, 0])
    for r in rows:
        if r["strategy"] == strategy:
            sums[r["level"]][0] += r[key]
            sums[r["level"]][1] += 1
    levels = sorted(sums)
    return levels, [sums[l][0] / sums[l][1] for l in levels]


def print_summary(rows):
    rates = win_rates(rows)
    levels = sorted({r["level"] for r in rows})
    print("win rate per level: first pass | revisits (wins/races)")
    for strategy in strategies_of(rows):
        cells = []
        for level in levels:
            parts = []
            for first in (1, 0):
                wins, races = rates.get((strategy, level, first), (0, 0))
                parts.append(f"{100 * wins / races:3.0f}% ({wins}/{races})" if races else "   -")
            cells.append(f"L{level} " + " | ".join(parts))
        print(f"  {strategy:8s} " + "   ".join(cells))
    seconds = sorted(r["seconds"] for r in rows)
    print(f"races: {len(rows)}; longest {seconds[-1]:.1f} s; "
          f"over {RACE_LIMIT_SECONDS} s: {sum(s > RACE_LIMIT_SECONDS for s in seconds)}")


def draw(rows, path, title):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        fail("matplotlib is missing (Debian package python3-matplotlib; scripts/setup.sh installs it)")

    strategies = strategies_of(rows)
    levels = sorted({r["level"] for r in rows})
    rates = win_rates(rows)
    fig, axes = plt.subplots(2, 2, figsize=(13, 9))
    fig.suptitle(title, fontsize=13)

    # Win rate per level: per strategy a solid bar for the first pass and a hatched one for revisits.
    ax = axes[0][0]
    slots = 2 * len(strategies)
    width = 0.8 / slots
    for si, strategy in enumerate(strategies):
        for fi, first in enumerate((1, 0)):
            xs, ys, labels = [], [], []
            for level in levels:
                wins, races = rates.get((strategy, level, first), (0, 0))
                if races:
                    xs.append(level - 0.4 + width * (2 * si + fi + 0.5))
                    ys.append(100 * wins / races)
                    labels.append(str(races))
            if not xs:
                continue
            bars = ax.bar(xs, ys, width, color=COLOURS.get(strategy, "#555555"),
                          alpha=1.0 if first else 0.45, hatch=None if first else "//",
                          edgecolor="white" if first else COLOURS.get(strategy, "#555555"),
                          label=f"{strategy}, {'first pass' if first else 'revisits'}")
            for bar, label in zip(bars, labels):
                ax.text(bar.get_x() + bar.get_width() / 2, bar.get_height() + 1, label,
                        ha="center", va="bottom", fontsize=6, color="#444444")
    target = [l for l in levels if l in TARGET_FIRST]
    if target:
        ax.plot(target, [100 * TARGET_FIRST[l] for l in target], "k--", lw=1,
                label="careful first-pass target")
    ax.set_xticks(levels)
    ax.set_xticklabels([f"level {l}" for l in levels])
    ax.set_ylim(0, 135)
    ax.set_yticks(range(0, 101, 20))
    ax.set_ylabel("races won (%)")
    ax.set_title("Win rate per level (numbers: races; a bar at 0 shows only its number)")
    ax.legend(fontsize=7, ncol=3, loc="upper left")

    # Race length distribution.
    ax = axes[0][1]
    longest = max(r["seconds"] for r in rows)
    top = max(RACE_LIMIT_SECONDS + 5, longest + 5)
    bins = [b * 2.5 for b in range(int(top / 2.5) + 2)]
    ax.axvspan(*RACE_SECONDS, color="#3cb44b", alpha=0.12, label="intended 25-60 s")
    ax.axvline(RACE_LIMIT_SECONDS, color="#c00000", lw=1, ls=":", label="limit 90 s")
    for strategy in strategies:
        ax.hist([r["seconds"] for r in rows if r["strategy"] == strategy], bins=bins,
                histtype="step", lw=1.8, color=COLOURS.get(strategy, "#555555"), label=strategy)
    ax.set_xlabel("race length (game seconds)")
    ax.set_ylabel("races")
    ax.set_title("Race length")
    ax.legend(fontsize=8)

    # Resets per race, per level: solid the player's, dashed the rivals' (all rivals together).
    ax = axes[1][0]
    for strategy in strategies:
        colour = COLOURS.get(strategy, "#555555")
        xs, ys = mean_by_level(rows, strategy, "playerResets")
        ax.plot(xs, ys, "-o", color=colour, label=f"{strategy}: player")
        xs, ys = mean_by_level(rows, strategy, "rivalResets")
        ax.plot(xs, ys, "--s", color=colour, alpha=0.7, label=f"{strategy}: rivals")
    ax.set_xticks(levels)
    ax.set_xticklabels([f"level {l}" for l in levels])
    ax.set_ylabel("resets per race (mean)")
    ax.set_title("Resets per race")
    ax.legend(fontsize=7, ncol=2)

    # Ability activations per race.
    ax = axes[1][1]
    most = max(r["abilityActivations"] for r in rows)
    bins = [b - 0.5 for b in range(most + 2)]
    for strategy in strategies:
        ax.hist([r["abilityActivations"] for r in rows if r["strategy"] == strategy], bins=bins,
                histtype="step", lw=1.8, color=COLOURS.get(strategy, "#555555"), label=strategy)
    ax.set_xlabel("ability activations in the race")
    ax.set_ylabel("races")
    ax.set_title("Ability activations per race")
    ax.legend(fontsize=8)

    fig.tight_layout(rect=(0, 0, 1, 0.96))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    fig.savefig(path, dpi=90)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", required=True, help="folder of STRATEGY-SEED.jsonl career files")
    parser.add_argument("--csv", required=True, help="CSV to write, one row per race")
    parser.add_argument("--png", help="picture to write")
    parser.add_argument("--title", default="Holdrace balancing: headless careers")
    args = parser.parse_args()

    rows = read_runs(args.runs)
    write_csv(rows, args.csv)
    print_summary(rows)
    if args.png:
        draw(rows, args.png, args.title)
        print(f"picture: {args.png}")
    print(f"table: {args.csv}")


if __name__ == "__main__":
    main()
