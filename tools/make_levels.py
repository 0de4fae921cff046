#!/usr/bin/env python3
"""Writes Holdrace's race content as JSON templates under assets/.

    python3 tools/make_levels.py            # writes everything
    python3 tools/make_levels.py --report   # also prints each level's figures

Outputs (all generated; edit this script, not the files):
  Resources/Prefabs/Levels/Level0..Level5.json   tracks: lanes, spawns, obstacles, finish, decoration
  Resources/Prefabs/Obstacles/*.json              the moving hazards with their pass and stop areas
  Resources/Prefabs/Decor/*.json                  roadside decoration and its base
  Resources/Prefabs/Cars/Car0..Car9.json          the ten visual car models
  Resources/Data/ShopData/Car0..Car9.json         the car catalogue
  Resources/Other/names.json                      rival nicknames
  Scenes/Main.json                                the race agents and the light (other objects are kept)

A track is a rounded polygon: straight edges joined by circular arcs. Waypoint 0 sits at the world
origin on the first edge, which runs along +Z, so cars that start with identity rotation face along
the route. The road surface and barriers are built at run time from the middle lane by RoadBuilder;
this script places what lies along the road with the same Catmull-Rom spline the game uses.
"""

import argparse
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
RES = os.path.join(ASSETS, "Resources")

ROAD_WIDTH = 15.0       # metres, kerb to kerb
LANE_OFFSET = 3.0       # metres between lanes
WAYPOINT_SPACING = 18.0  # target metres between waypoints (15-30 allowed)
LANES = [("Lane1", 0.0), ("Lane0", -LANE_OFFSET), ("Lane2", LANE_OFFSET)]  # first = the road's centre
SPAWN_HEIGHT = 1.0      # car origin above the road; checkpoints are stored at this height too
STOP_AREA_BEFORE = 21.0  # metres of route between a stop area's centre and its obstacle
OBSTACLE_CLEAR = 16    # metres of straight road needed before and after an obstacle
FINISH_BEFORE_END = 25.0  # metres of route between the finish line and the loop's closing waypoint
PLAYER_START = 40.0     # metres from waypoint 0 to the player's place on the grid
# The rivals' front row starts this far ahead of the player unless a level says otherwise: they set off
# a second after the player and wait at closed obstacles, and their head start is what makes them a
# match for a driver who times the obstacles well. Each level's head start and obstacles set its
# difficulty, measured with the headless autoplay careers (a level's first visit: the careful driver
# wins about 95 % of the races of level 1, falling to about 60 % on level 5; holding all the way wins
# less on every level).
RIVALS_AHEAD = 25.0
GRID_ROW = 25.0         # metres between the grid's rows: rivals sharing a lane keep out of each other's way
FIRST_OBSTACLE_AFTER = 70.0  # metres from the player's place to the first obstacle: cars meet it at speed
# and at least this far after the rivals' front row: they start well before its stop area
FIRST_OBSTACLE_AFTER_RIVALS = 35.0

# --------------------------------------------------------------------------------------------------
# geometry


def v_add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def v_sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def v_mul(a, s):
    return (a[0] * s, a[1] * s)


def v_len(a):
    return math.hypot(a[0], a[1])


def v_norm(a):
    n = v_len(a)
    return (a[0] / n, a[1] / n)


def right_of(d):
    """Right-hand normal of a heading (x, z) in the game's left-handed, Y-up world."""
    return (d[1], -d[0])


def rounded_polygon(corners):
    """The pieces of a closed rounded polygon, starting at the origin.

    `corners` are (x, z, radius); the first edge runs from corner 0 to corner 1 through the origin.
    Returns a list of pieces (length, at) where at(s) gives ((x, z), heading) at s metres into the
    piece, in route order, the first starting at the origin and the last ending there.
    """
    n = len(corners)
    pts = [(c[0], c[1]) for c in corners]
    fillets = []
    for i in range(n):
        prev, cur, nxt = pts[i - 1], pts[i], pts[(i + 1) % n]
        d_in = v_norm(v_sub(cur, prev))
        d_out = v_norm(v_sub(nxt, cur))
        cross = d_in[0] * d_out[1] - d_in[1] * d_out[0]
        dot = max(-1.0, min(1.0, d_in[0] * d_out[0] + d_in[1] * d_out[1]))
        phi = math.acos(dot)
        r = corners[i][2]
        t = r * math.tan(phi / 2)
        a = v_sub(cur, v_mul(d_in, t))
        b = v_add(cur, v_mul(d_out, t))
        sign = -1.0 if cross > 0 else 1.0  # cross > 0: a left turn, the centre lies to the left
        centre = v_add(a, v_mul(right_of(d_in), sign * r))
        fillets.append({"a": a, "b": b, "centre": centre, "r": r, "sweep": phi * -sign, "t": t})
    for i in range(n):
        edge = v_len(v_sub(pts[(i + 1) % n], pts[i]))
        need = fillets[i]["t"] + fillets[(i + 1) % n]["t"]
        if need > edge + 1e-6:
            raise ValueError("edge %d is %.1f m, its fillets need %.1f m" % (i, edge, need))

    def line(a, b):
        length = v_len(v_sub(b, a))
        d = v_norm(v_sub(b, a)) if length > 1e-9 else (0.0, 1.0)
        return (length, lambda s: (v_add(a, v_mul(d, s)), d))

    def arc(f):
        c, r, sweep = f["centre"], f["r"], f["sweep"]
        start = v_sub(f["a"], c)
        ang0 = math.atan2(start[1], start[0])
        length = abs(sweep) * r

        def at(s):
            ang = ang0 + math.copysign(s / r, sweep)
            p = (c[0] + r * math.cos(ang), c[1] + r * math.sin(ang))
            tangent = (-math.sin(ang), math.cos(ang)) if sweep > 0 else (math.sin(ang), -math.cos(ang))
            return p, tangent
        return (length, at)

    origin = (0.0, 0.0)
    first, second = fillets[0]["b"], fillets[1 % n]["a"]
    if abs(first[0]) > 1e-6 or abs(second[0]) > 1e-6 or not (first[1] < 0 < second[1]):
        raise ValueError("the first edge must run along +Z through the origin, with straight road on both sides")
    pieces = [line(origin, second)]
    for k in range(1, n):
        pieces.append(arc(fillets[k]))
        pieces.append(line(fillets[k]["b"], fillets[(k + 1) % n]["a"]))
    pieces.append(arc(fillets[0]))
    pieces.append(line(first, origin))
    return [p for p in pieces if p[0] > 1e-6]


def pick_waypoints(pieces):
    """Waypoints about WAYPOINT_SPACING apart, with one on every join between a straight and an arc,
    so the spline between two waypoints of one straight stays straight."""
    out = []
    for length, at in pieces:
        # a piece shorter than the smallest spacing gets no waypoint of its own
        count = 0 if length < 15 else max(1, min(int(round(length / WAYPOINT_SPACING)), int(length // 15)))
        for k in range(count):
            out.append(at(length * k / count))
    return out


class Circuit:
    """The game's WaypointCircuit: chord distances and a uniform Catmull-Rom through the waypoints."""

    def __init__(self, points):
        self.points = points + [points[0]]
        self.n = len(points)
        self.dist = [0.0]
        for k in range(self.n):
            self.dist.append(self.dist[-1] + v_len(v_sub(self.points[k + 1], self.points[k])))
        self.length = self.dist[-1]

    def position(self, d):
        n = self.n
        d -= self.length * math.floor(d / self.length)
        point = n
        for k in range(n + 1):
            if self.dist[k] >= d:
                point = k
                break
        p1n = (point - 1 + n) % n
        p2n = point
        a, b = self.dist[p1n], self.dist[p2n]
        i = 0.0 if a == b else min(1.0, max(0.0, (d - a) / (b - a)))
        p0, p1, p2, p3 = (self.points[(point - 2 + n) % n], self.points[p1n], self.points[p2n % n],
                          self.points[(point + 1) % n])
        out = []
        for c in range(2):
            out.append(0.5 * (2 * p1[c] + (-p0[c] + p2[c]) * i + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * i * i +
                              (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * i * i * i))
        return (out[0], out[1])

    def point(self, d):
        a = self.position(d)
        b = self.position(d + 0.1)
        return a, v_norm(v_sub(b, a))


def nearest_distance(circuit, point, guess):
    """The distance along `circuit` nearest to `point`, searched within 40 m of `guess`."""
    best, best_d = None, guess
    d = guess - 40.0
    while d <= guess + 40.0:
        q = circuit.position(d)
        e = v_len(v_sub(q, point))
        if best is None or e < best:
            best, best_d = e, d
        d += 0.05
    return best_d


def yaw_of(d):
    """Euler yaw in degrees that turns +Z into heading d = (x, z)."""
    return math.degrees(math.atan2(d[0], d[1]))


def r3(v):
    return round(v, 3)


# --------------------------------------------------------------------------------------------------
# JSON helpers

def obj(name, components=None, children=None, **extra):
    o = {"name": name}
    for key in ("position", "rotation", "scale", "layer", "active", "tag", "template"):
        if key in extra:
            o[key] = extra[key]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def ref(path, component=None):
    r = {"ref": path}
    if component:
        r["component"] = component
    return r


def asset(path):
    return {"asset": path}


def hexcol(c):
    return c


def lit(color):
    return {"color": color}


def striped(color, stripes="#1A1A1A", width=0.5):
    return {"color": color, "stripeColor": stripes, "stripeWidth": width}


def box(size, material, center=None, kind="Box"):
    c = {"type": "MeshRenderer", "kind": kind, "size": [r3(s) for s in size], "material": material}
    if center:
        c["center"] = [r3(x) for x in center]
    return c


def part(name, position, size, material, kind="Box", rotation=None):
    extra = {"position": [r3(x) for x in position]}
    if rotation:
        extra["rotation"] = [r3(x) for x in rotation]
    return obj(name, [box(size, material, kind=kind)], **extra)


def write(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    text = json.dumps(data, indent=1, ensure_ascii=False)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text + "\n")


# --------------------------------------------------------------------------------------------------
# obstacles
#
# Local frame of every obstacle: +Z along the road, X across it (road from -7.5 to +7.5), Y up from the
# road surface. The deadly moving part is a trigger on layer 10 (cars pass through it and are put back
# by the DeathCollider). Each pass area (layer 11) is placed so that the moving part's collider
# overlaps it only while the part is clear of the road. The stop area (layer 12) lies
# STOP_AREA_BEFORE metres before the obstacle.

HALF_ROAD = ROAD_WIDTH / 2
DEADLY = "#FFD21F"
DEADLY_ALT = "#FF5A1F"
STEEL = "#5B6270"
POST = "#3A3F4A"


def stop_area(name, obstacle_path, position, yaw):
    """The area before an obstacle where rivals wait and every car takes a checkpoint; placed on the
    route by the level, so it lies across the road even where the road bends."""
    return obj(name, [
        {"type": "BoxCollider", "isTrigger": True, "size": [ROAD_WIDTH + 2, 4, 6]},
        {"type": "StopAreaCollider", "obstacle": ref(obstacle_path, "Obstacle")},
    ], position=[r3(position[0]), 2, r3(position[1])], rotation=[0, r3(yaw), 0], layer=12)


def pass_area(name, center, size):
    return obj(name, [
        {"type": "BoxCollider", "isTrigger": True, "size": [r3(s) for s in size]},
        {"type": "PassArea", "obstacle": ref(".")},
    ], position=[r3(c) for c in center], layer=11)


# Each time a level is built its obstacles start at a random point of their cycle, so that they meet
# the cars in another phase: a level's first race is not the same race every time, and a level met
# again plays like the first time.
def obstacle_component(period):
    return {"type": "Obstacle", "randomStartTime": r3(period)}


def tween(kind, end, duration, ease, loop_type="Yoyo", delay=0.0, relative=False):
    t = {"type": "TweenAnimation", "kind": kind, "endValue": [r3(e) for e in end], "duration": duration,
         "ease": ease, "loops": -1, "loopType": loop_type}
    if delay:
        t["delay"] = delay
    if relative:
        t["relative"] = True
    return t


# Two kinds of motion. The wall and the gate come and go: the deadly part rests off the road, sweeps
# onto it and goes straight back (a Yoyo tween) once a period; the ease decides how long it lingers
# at rest, and each builder puts the rest so that the stroke leaves the road at the share of the
# stroke that gives the obstacle its window. The hammer and the bar turn round and round over the
# road (see turning() below), which lets their pass areas warn before the part comes down.
#
# What the windows must allow, for cars that do not think ahead:
#   - a rival put back at a stop area after a hit waits there (the obstacle is paused in the same
#     phase) and drives off from a standstill the moment the road is reported clear. From the stop
#     area's centre that takes the race car about 2.6 s; it must be through before the road closes
#     in its lane again, or it is hit, put back and released in the same phase for ever
#     (tests/game/StopAreaColliderTest.cpp checks every stop area);
#   - a rival that enters a stop area while the road is reported clear drives on and reaches the
#     obstacle about a second later: the later the part comes down after the report, the less often
#     such a rival is hit. The turning obstacles report the road blocked about that long early; the
#     wall and the gate have long windows instead, and are the easier obstacles of the early levels.

def ease_value(ease, t):
    """The tween library's curves, for the few eases used here."""
    if ease == "Linear":
        return t
    if ease == "InQuad":
        return t * t
    if ease == "InCubic":
        return t * t * t
    if ease == "InSine":
        return 1 - math.cos(t * math.pi / 2)
    if ease == "InOutSine":
        return 0.5 * (1 - math.cos(math.pi * t))
    if ease == "InOutQuad":
        return 2 * t * t if t < 0.5 else 1 - 2 * (1 - t) ** 2
    raise ValueError(ease)


def rest_for(clear_at, end, ease, open_share):
    """The rest value of a stroke from rest to `end` that crosses `clear_at` when `open_share` of it
    has gone by: clear_at = rest + ease(open_share) * (end - rest)."""
    u = ease_value(ease, open_share)
    return (clear_at - u * end) / (1 - u)


def rot_x(p, deg):
    """Point p = (x, y, z) turned by `deg` about the X axis, the way the engine turns Euler X."""
    a = math.radians(deg)
    x, y, z = p
    return (x, y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a))


def box_points(center, size, n=6):
    """A grid of points through a box, its corners included."""
    return [(center[0] + size[0] * (i / n - 0.5), center[1] + size[1] * (j / n - 0.5),
             center[2] + size[2] * (k / n - 0.5)) for i in range(n + 1) for j in range(n + 1) for k in range(n + 1)]


ROOF = 1.45          # a car is hit by a part lower than this over the road
CLEAR_ROOM = 0.12    # the pass area reports the road clear this far above the roof


def sliding_wall(name, ease, period, open_seconds, colour):
    """A wall that waits beside the road, slides across the right lane and the middle one to the left
    lane and slides back."""
    w, h, t = 6.0, 2.6, 1.2
    end_x = -HALF_ROAD + w / 2 + 1.5      # its far edge 1.5 m short of the left kerb
    clear_x = HALF_ROAD + 0.5 + w / 2     # beyond this its near edge is off the road
    rest_x = rest_for(clear_x, end_x, ease, open_seconds / period)
    wall = obj("Wall", [
        box([w, h, t], striped(colour)),
        {"type": "BoxCollider", "isTrigger": True, "size": [w, h, t]},
        {"type": "DeathCollider"},
        tween("Move", [r3(end_x), h / 2, 0], period / 2, ease),
    ], position=[r3(rest_x), h / 2, 0], layer=10)
    # overlaps the wall only while its near edge is off the road (its far edge is then past here)
    pass_min = clear_x + w / 2
    pass_max = rest_x + w / 2 + 2
    rail = part("Rail", [(rest_x - HALF_ROAD) / 2, 0.05, 0], [rest_x + HALF_ROAD + w / 2 + 1, 0.1, 0.6],
                lit(STEEL))
    housing = part("Housing", [rest_x, h + 0.4, 0], [w + 1, 0.5, t + 0.6], lit(POST))
    return obj(name, [obstacle_component(period)], [
        wall,
        pass_area("PassArea", [(pass_min + pass_max) / 2, h / 2, 0], [pass_max - pass_min, h + 2, t + 2]),
        rail, housing,
    ])


def rising_gate(name, ease, period, open_seconds, colour):
    """A full-width gate that waits above the road, comes down onto it and rises again."""
    w, h, t = ROAD_WIDTH + 1, 2.0, 0.8
    end_y = 0.05 + h / 2
    clear_y = ROOF + CLEAR_ROOM + h / 2
    rest_y = rest_for(clear_y, end_y, ease, open_seconds / period)
    gate = obj("Gate", [
        box([w, h, t], striped(colour, width=0.6)),
        {"type": "BoxCollider", "isTrigger": True, "size": [w, h, t]},
        {"type": "DeathCollider"},
        tween("Move", [0, r3(end_y), 0], period / 2, ease),
    ], position=[0, r3(rest_y), 0], layer=10)
    # overlaps the gate only while its lower edge is above the roof (with room)
    pass_min = ROOF + CLEAR_ROOM + h + 0.02
    pass_max = rest_y + h / 2 + 1.5
    top = rest_y + h / 2 + 1.5
    posts = [part("PostL", [-(w / 2 + 0.6), top / 2, 0], [0.8, top, 0.8], lit(POST)),
             part("PostR", [w / 2 + 0.6, top / 2, 0], [0.8, top, 0.8], lit(POST)),
             part("Beam", [0, top + 0.3, 0], [w + 2, 0.6, 0.9], lit(POST))]
    return obj(name, [obstacle_component(period)], [
        gate,
        pass_area("PassArea", [0, (pass_min + pass_max) / 2, 0], [w - 1, pass_max - pass_min, t + 2]),
    ] + posts)


def turning(name, period, lead, start, colour, arm, head, head_name, arms):
    """A deadly part `arm` metres out from an axle across the road, turning round and round over it,
    one turn per period: up the oncoming cars' side (-Z), over the top and down the far side to sweep
    along the road at its lowest.

    The pass area takes the part from just after it has left the road, on the way up, to `lead`
    seconds before it comes down onto the road again: a box above a floor (that the rising part
    crosses as it clears the road) and short of a far edge along the road (that the falling part
    crosses `lead` seconds before it reaches the road). So the road is reported clear at once behind
    the part and blocked well before it: a rival that enters the stop area while the road is reported
    clear is through before the part comes down, and one released from a standstill at the stop area
    has the window and the lead to get through."""
    axle_y = arm + 0.1 + head[1] / 2  # the part's lower edge just over the road at its lowest

    def points(deg, n=4):
        return [rot_x(p, deg) for p in box_points((0, -arm, 0), head, n)]

    def on_road(deg):
        return any(abs(x) < HALF_ROAD and y + axle_y < ROOF + CLEAR_ROOM for x, y, z in points(deg))

    # the part is on the road from -back to +ahead degrees round its lowest point (0)
    ahead = next(t / 10.0 for t in range(0, 1800) if not on_road(t / 10.0))
    back = next(t / 10.0 for t in range(0, 1800) if not on_road(-t / 10.0))
    per_second = 360.0 / period
    rise = ahead + 1.0                               # clear of the road on the way up
    fall = 360.0 - back - lead * per_second          # `lead` seconds before it is on the road again
    floor = max(y for x, y, z in points(rise, 1)) + axle_y - 0.02
    far = min(z for x, y, z in points(fall, 1)) - 0.02

    def in_area(deg):
        return any(y + axle_y >= floor and z <= far for x, y, z in points(deg))

    seen = [t / 10.0 for t in range(0, 3600) if in_area(t / 10.0)]
    if not seen or any(on_road(d) for d in seen) or seen[0] > rise + 1 or seen[-1] < fall - 1:
        raise ValueError("%s: the pass area does not fit the turn" % name)
    pivot = obj("Pivot", [tween("Rotate", [360, 0, 0], period, "Linear", loop_type="Restart", relative=True)],
                arms + [obj(head_name, [
                    box(list(head), striped(colour, width=0.4)),
                    {"type": "BoxCollider", "isTrigger": True, "size": list(head)},
                    {"type": "DeathCollider"},
                ], position=[0, -arm, 0], layer=10)],
                position=[0, r3(axle_y), 0], rotation=[r3(start), 0, 0])
    frame = [part("FrameL", [-(HALF_ROAD + 1.6), axle_y / 2, 0], [0.8, axle_y + 0.8, 0.8], lit(POST)),
             part("FrameR", [HALF_ROAD + 1.6, axle_y / 2, 0], [0.8, axle_y + 0.8, 0.8], lit(POST)),
             part("Axle", [0, axle_y, 0], [2 * HALF_ROAD + 3.2, 0.5, 0.5], lit(POST))]
    size = 4 * (arm + head[2])
    return obj(name, [obstacle_component(period)], [
        pivot,
        pass_area("PassArea", [0, floor + size / 2, far - size / 2], [ROAD_WIDTH - 1, size, size]),
    ] + frame)


def swinging_hammer(name, period, lead, start, colour):
    """A heavy hammer as wide as the road on one arm from an axle over it, swinging round and round:
    it comes down on the far side and sweeps along the road at its lowest."""
    arm, head = 4.2, (ROAD_WIDTH + 1, 1.4, 1.6)  # across, up, along the road
    arms = [part("Arm", [0, -arm / 2, 0], [0.7, arm, 0.7], lit(STEEL)),
            part("Counterweight", [0, 1.2, 0], [2.0, 1.6, 1.6], lit(POST))]
    return turning(name, period, lead, start, colour, arm, head, "Head", arms)


def rotating_bar(name, period, lead, start, colour):
    """A striped bar as wide as the road on two arms round an axle over it, turning round and round."""
    arm, head = 4.0, (ROAD_WIDTH + 1, 1.6, 0.8)
    arms = [part("ArmL", [-(HALF_ROAD - 0.5), -arm / 2, 0], [0.35, arm, 0.35], lit(STEEL)),
            part("ArmR", [HALF_ROAD - 0.5, -arm / 2, 0], [0.35, arm, 0.35], lit(STEEL))]
    return turning(name, period, lead, start, colour, arm, head, "Bar", arms)


OBSTACLES = {
    # The wall and the gate come and go (a Yoyo stroke): name: (builder, (ease, period, open window
    # in seconds), colour). The hammer and the bar turn round and round: name: (builder, (period,
    # seconds of warning before the part comes down, angle to start from), colour). The periods and
    # starting angles differ to keep the obstacles of a level out of step with each other.
    "SlidingWall": (sliding_wall, ("InCubic", 4.0, 2.8), DEADLY),
    "SlidingWallFast": (sliding_wall, ("InCubic", 3.7, 2.7), DEADLY_ALT),
    "RisingGate": (rising_gate, ("InOutSine", 3.9, 2.8), DEADLY),
    "RisingGateFast": (rising_gate, ("InOutSine", 3.6, 2.6), DEADLY_ALT),
    "SwingingHammer": (swinging_hammer, (4.0, 1.1, 200.0), DEADLY),
    "SwingingHammerFast": (swinging_hammer, (3.8, 1.0, 60.0), DEADLY_ALT),
    "RotatingBar": (rotating_bar, (3.9, 1.1, 300.0), DEADLY),
    "RotatingBarFast": (rotating_bar, (3.7, 1.0, 130.0), DEADLY_ALT),
}


def write_obstacles():
    for name, (builder, args, colour) in OBSTACLES.items():
        write("Resources/Prefabs/Obstacles/%s.json" % name, builder(name, *args, colour))


# --------------------------------------------------------------------------------------------------
# decoration

def write_decor():
    write("Resources/Prefabs/Decor/PropBase.json", obj("PropBase", [], [
        part("Island", [0, -1.6, 0], [5.5, 3.2, 5.5], lit("#6FCF5B")),
        part("Soil", [0, -5.2, 0], [4.0, 4.0, 4.0], lit("#8A5A3B")),
    ]))
    write("Resources/Prefabs/Decor/Tree.json", obj("Tree", [], [
        part("Trunk", [0, 1.2, 0], [0.5, 2.4, 0.5], lit("#7A4E2D"), kind="Cylinder"),
        part("Crown", [0, 3.4, 0], [2.8, 2.6, 2.8], lit("#2FA84F"), kind="Sphere"),
    ]))
    write("Resources/Prefabs/Decor/PineTree.json", obj("PineTree", [], [
        part("Trunk", [0, 0.8, 0], [0.4, 1.6, 0.4], lit("#6B4226"), kind="Cylinder"),
        part("Lower", [0, 2.4, 0], [2.6, 1.8, 2.6], lit("#1F8A4C"), kind="Wedge", rotation=[0, 0, 0]),
        part("Upper", [0, 3.8, 0], [1.7, 1.6, 1.7], lit("#27A35A"), kind="Wedge", rotation=[0, 180, 0]),
    ]))
    write("Resources/Prefabs/Decor/Rock.json", obj("Rock", [], [
        part("Big", [0, 0.6, 0], [2.2, 1.3, 1.8], lit("#9AA0A8"), rotation=[8, 25, 5]),
        part("Small", [1.3, 0.35, 0.6], [0.9, 0.7, 0.8], lit("#B5BAC1"), rotation=[0, 50, 12]),
    ]))
    write("Resources/Prefabs/Decor/Cones.json", obj("Cones", [], [
        part("Cone%d" % k, [x, 0.4, z], [0.5, 0.8, 0.5], striped("#FF7A1A", "#FFFFFF", 0.2), kind="Cylinder")
        for k, (x, z) in enumerate([(-1.2, -0.8), (0.0, 0.6), (1.2, -0.4)])
    ]))
    write("Resources/Prefabs/Decor/Flag.json", obj("Flag", [], [
        part("Pole", [0, 2.0, 0], [0.15, 4.0, 0.15], lit("#E8E8E8"), kind="Cylinder"),
        part("Cloth", [0.0, 3.4, 0.7], [0.05, 1.0, 1.4], striped("#FF3B6B", "#FFFFFF", 0.3)),
    ]))


DECOR = ["Prefabs/Decor/Tree", "Prefabs/Decor/PineTree", "Prefabs/Decor/Rock", "Prefabs/Decor/Cones",
         "Prefabs/Decor/Flag", "Prefabs/Decor/Tree"]

# --------------------------------------------------------------------------------------------------
# levels

LEVELS = [
    # index, enemyCount, moneyReward, corners (x, z, radius), obstacles in route order, palette; and
    # where a level wants its own: "at" (route metres of its first obstacles), "playerStart" (metres
    # from waypoint 0 to the player's place) and "rivalsAhead" (the rivals' head start; below 0 they
    # start behind the player)
    {
        "index": 0, "enemyCount": 1, "moneyReward": 25,
        "corners": [(0, -95, 45), (0, 200, 45), (-100, 200, 45), (-100, -95, 45)],
        "obstacles": ["RisingGate", "SlidingWall", "RotatingBar"],
        "palette": {"road": "#4A4F5C", "edge": "#FFFFFF", "barrier": "#E84A5F", "barrierStripe": "#FFFFFF",
                    "ground": "#7FD1AE"},
    },
    {
        "index": 1, "enemyCount": 1, "moneyReward": 35,
        # the first race a player sees: three obstacles, the first one soon on the long opening
        # straight. The rival starts well behind the player (and has the inner lane's shorter way
        # round): a driver who times the obstacles wins nearly always, one who never lets go is hit
        # and loses about one race in four.
        "corners": [(0, -120, 70), (0, 320, 70), (-150, 320, 70), (-150, -120, 70)],
        "obstacles": ["RotatingBar", "SlidingWall", "RotatingBarFast"],
        "at": [180],
        "playerStart": 120, "rivalsAhead": -70,
        "palette": {"road": "#454B5E", "edge": "#FFE066", "barrier": "#2EC4B6", "barrierStripe": "#FFFFFF",
                    "ground": "#9BE15D"},
    },
    {
        "index": 2, "enemyCount": 2, "moneyReward": 45,
        # a lopsided quadrilateral: one long sweeping side and a sharp return. The rivals still start
        # a little behind the player.
        "corners": [(0, -110, 60), (0, 300, 60), (-190, 140, 55), (-150, -110, 60)],
        "obstacles": ["RotatingBar", "RisingGate", "SlidingWall", "RotatingBarFast"],
        "at": [130, 340, 482, 560],
        "playerStart": 70, "rivalsAhead": -20,
        "palette": {"road": "#3D4356", "edge": "#FFFFFF", "barrier": "#FF9F1C", "barrierStripe": "#3D4356",
                    "ground": "#F4D58D"},
    },
    {
        "index": 3, "enemyCount": 3, "moneyReward": 55,
        # a pentagon leaning to one side
        "corners": [(0, -100, 55), (0, 220, 55), (-110, 260, 50), (-230, 170, 55), (-200, -100, 55)],
        "obstacles": ["SwingingHammer", "RisingGateFast", "RotatingBar", "SlidingWall", "SwingingHammerFast"],
        "palette": {"road": "#37384A", "edge": "#F72585", "barrier": "#4CC9F0", "barrierStripe": "#FFFFFF",
                    "ground": "#B8F2E6"},
    },
    {
        "index": 4, "enemyCount": 3, "moneyReward": 65,
        # a kidney: the far side pinched inward. Two obstacles come before a car at full speed has
        # filled its ability and the others between its spells, so holding all the way is hit there.
        "corners": [(0, -100, 55), (0, 300, 55), (-120, 330, 50), (-230, 240, 55), (-170, 60, 45),
                    (-220, -110, 55)],
        "obstacles": ["RotatingBar", "SwingingHammerFast", "RisingGate", "RotatingBarFast", "SlidingWallFast"],
        "at": [110, 170, 362, 470, 786],
        "rivalsAhead": 20,
        "palette": {"road": "#2F3142", "edge": "#FFD166", "barrier": "#EF476F", "barrierStripe": "#FFFFFF",
                    "ground": "#CDB4DB"},
    },
    {
        "index": 5, "enemyCount": 4, "moneyReward": 80,
        # the grand circuit: a tall loop with a kink on the way back, and the rivals' longest head start
        "corners": [(0, -100, 55), (0, 270, 55), (-110, 330, 50), (-230, 270, 55), (-230, 130, 45),
                    (-180, 60, 40), (-230, -100, 55)],
        "obstacles": ["RotatingBarFast", "SlidingWallFast", "SwingingHammerFast", "RisingGateFast",
                      "RotatingBar", "SwingingHammer"],
        "at": [130, 190, 326, 452, 578, 784],
        "rivalsAhead": 50,
        "palette": {"road": "#2B2D3A", "edge": "#00F5D4", "barrier": "#9B5DE5", "barrierStripe": "#FEE440",
                    "ground": "#FF99C8"},
    },
]


def straight_at(centre, d):
    """True when the road runs straight OBSTACLE_CLEAR metres before and after route distance d."""
    p, h = centre.point(d)
    for off in range(-OBSTACLE_CLEAR, OBSTACLE_CLEAR + 1, 2):
        q, hq = centre.point(d + off)
        if h[0] * hq[0] + h[1] * hq[1] < math.cos(math.radians(1.5)):
            return False
    return True


def placed_slots(centre, kinds, at, first, last):
    """A level's own distances for its first obstacles, checked like the spread ones (on straight road
    between first and last, in route order, at least 60 m apart); the obstacles after them are spread
    over the rest of the route."""
    if len(at) > len(kinds):
        raise ValueError("%d obstacle places for %d obstacles" % (len(at), len(kinds)))
    for k, d in enumerate(at):
        if not first <= d <= last:
            raise ValueError("obstacle place %.0f m is outside %.0f-%.0f m" % (d, first, last))
        if not straight_at(centre, d):
            raise ValueError("obstacle place %.0f m is not on straight road" % d)
        if k and d - at[k - 1] < 60:
            raise ValueError("obstacle places %.0f and %.0f m are less than 60 m apart" % (at[k - 1], d))
    rest = kinds[len(at):]
    spread = obstacle_slots(centre, rest, at[-1] + 60 if at else first, last) if rest else []
    return [float(d) for d in at] + spread


def obstacle_slots(centre, kinds, first, last):
    """Route distances for the obstacles `kinds` (in route order) on straight road between first and
    last, at least 60 m apart, spread as evenly as the straights allow."""
    count = len(kinds)

    def straight(d, kind):
        return straight_at(centre, d)

    candidates = []
    d = first
    while d <= last:
        if any(straight(d, k) for k in kinds):
            candidates.append(d)
        d += 2.0
    if not candidates:
        raise ValueError("no straight road for obstacles")
    # the largest smallest gap that still fits every obstacle, each on road straight enough for its kind
    # (greedy leftmost is optimal for a given gap)
    def fit(gap):
        chosen = []
        for c in candidates:
            if len(chosen) < count and (not chosen or c - chosen[-1] >= gap) and straight(c, kinds[len(chosen)]):
                chosen.append(c)
        return chosen if len(chosen) == count else None

    lo, hi = 0.0, last - first
    while hi - lo > 1.0:
        mid = (lo + hi) / 2
        if fit(mid):
            lo = mid
        else:
            hi = mid
    chosen = fit(lo)
    if not chosen or (count > 1 and lo < 60):
        raise ValueError("cannot fit %d obstacles at least 60 m apart (best %.0f m)" % (count, lo))
    return chosen


def make_level(layout, report):
    index = layout["index"]
    dense = pick_waypoints(rounded_polygon(layout["corners"]))

    lanes = {}
    for tag, offset in LANES:
        pts = []
        for p, h in dense:
            r = right_of(h)
            pts.append(v_add(p, v_mul(r, offset)))
        lanes[tag] = pts
    centre = Circuit(lanes["Lane1"])
    length = centre.length

    # --- waypoints
    lane_objects = []
    circuits = []
    for tag, _ in LANES:
        wps = [obj("WP%03d" % k, position=[r3(p[0]), 0, r3(p[1])]) for k, p in enumerate(lanes[tag])]
        lane_objects.append(obj(tag, children=wps))
        circuits.append({"type": "WaypointCircuit", "waypointTag": tag,
                         "waypointList": {"items": [ref("Waypoints/%s/WP%03d" % (tag, k)) for k in range(len(wps))]}})
    waypoints = obj("Waypoints", circuits, lane_objects)

    # --- start grid: the player on pole in the middle lane, rivals a row and two rows behind on the
    # outer lanes. The loop turns one way round, so its inner lane (Lane0) is shorter to the finish than
    # the middle one by about 2 pi times the lane spacing; its rivals start that much further back, like
    # the staggered start of a running track. The outer lane's rivals have the longer way round.
    finish_d = length - FINISH_BEFORE_END
    inner = Circuit(lanes["Lane0"])
    fp, fh = centre.point(finish_d)
    inner_finish = nearest_distance(inner, v_add(fp, v_mul(right_of(fh), -LANE_OFFSET)), finish_d)
    shortcut = finish_d - inner_finish
    start = layout.get("playerStart", PLAYER_START)
    ahead = layout.get("rivalsAhead", RIVALS_AHEAD)
    row1, row2 = start + ahead, start + ahead - GRID_ROW
    grid = [("Player", 0.0, start), ("Enemy0", -LANE_OFFSET, row1 - shortcut),
            ("Enemy1", LANE_OFFSET, row1), ("Enemy2", -LANE_OFFSET, row2 - shortcut),
            ("Enemy3", LANE_OFFSET, row2)]
    if min(z for _, _, z in grid) < 2.0:
        raise ValueError("the start grid reaches behind waypoint 0")
    spawns = obj("Spawns", children=[obj(n, position=[x, SPAWN_HEIGHT, r3(z)]) for n, x, z in grid])

    # --- obstacles on straight road, after the start grid and before the finish
    first = max(PLAYER_START + FIRST_OBSTACLE_AFTER, start + 50, row1 + FIRST_OBSTACLE_AFTER_RIVALS)
    last = finish_d - 30
    if "at" in layout:
        slots = placed_slots(centre, layout["obstacles"], layout["at"], first, last)
    else:
        slots = obstacle_slots(centre, layout["obstacles"], first, last)
    obstacles = []
    for k, (name, d) in enumerate(zip(layout["obstacles"], slots)):
        p, h = centre.point(d)
        node = "Obstacle%d_%s" % (k, name)
        obstacles.append(obj(node, template="Prefabs/Obstacles/" + name,
                             position=[r3(p[0]), 0, r3(p[1])], rotation=[0, r3(yaw_of(h)), 0]))
        sp, sh = centre.point(d - STOP_AREA_BEFORE)
        obstacles.append(stop_area("StopArea%d" % k, "Obstacles/" + node, sp, yaw_of(sh)))

    # --- finish line near the end of the loop
    fp, fh = centre.point(finish_d)
    checker = []
    for k in range(8):
        checker.append(part("Check%d" % k, [-ROAD_WIDTH / 2 + ROAD_WIDTH * (k + 0.5) / 8, 0.03, 0],
                            [ROAD_WIDTH / 8, 0.04, 1.6], lit("#FFFFFF" if k % 2 == 0 else "#111111")))
    finish = obj("Finish", [
        {"type": "BoxCollider", "isTrigger": True, "size": [ROAD_WIDTH + 2, 4, 2]},
        {"type": "CompleteLevelCollider"},
    ], checker + [
        part("ArchL", [-(HALF_ROAD + 0.8), 3.0, 0], [0.8, 6.0, 0.8], lit("#111111")),
        part("ArchR", [HALF_ROAD + 0.8, 3.0, 0], [0.8, 6.0, 0.8], lit("#111111")),
        part("Banner", [0, 6.3, 0], [ROAD_WIDTH + 2.4, 1.2, 0.4], striped("#FFFFFF", "#111111", 0.6)),
    ], position=[r3(fp[0]), 0, r3(fp[1])], rotation=[0, r3(yaw_of(fh)), 0], layer=12)
    start_line = obj("StartLine", [box([ROAD_WIDTH, 0.04, 0.8], lit("#FFFFFF"))], position=[0, 0.03, 0])

    # --- the deadly volume a few metres below the whole track
    xs = [p[0] for p in lanes["Lane1"]]
    zs = [p[1] for p in lanes["Lane1"]]
    margin = 60
    minx, maxx, minz, maxz = min(xs) - margin, max(xs) + margin, min(zs) - margin, max(zs) + margin
    death = obj("DeathVolume", [
        {"type": "BoxCollider", "isTrigger": True, "size": [r3(maxx - minx), 4, r3(maxz - minz)]},
        {"type": "DeathCollider"},
    ], position=[r3((minx + maxx) / 2), -5, r3((minz + maxz) / 2)], layer=12)
    ground = obj("Ground", [box([r3(maxx - minx + 400), 1, r3(maxz - minz + 400)],
                                 {"color": layout["palette"]["ground"]}, kind="Plane")],
                 position=[r3((minx + maxx) / 2), -12, r3((minz + maxz) / 2)])

    # --- road surface and barriers, built from the middle lane when the level is created
    pal = layout["palette"]
    road = obj("Road", [{
        "type": "RoadBuilder", "circuit": ref("Waypoints", "WaypointCircuit"), "roadWidth": ROAD_WIDTH,
        "roadColor": pal["road"], "edgeColor": pal["edge"], "barrierColor": pal["barrier"],
        "barrierStripeColor": pal["barrierStripe"],
    }])

    # --- decoration along both roadsides, away from obstacles, start and finish
    decor = []
    d = 30.0
    k = 0
    while d < length - 10:
        near = any(abs(d - s) < 18 for s in slots) or abs(d - finish_d) < 15 or d < 20
        if not near:
            p, h = centre.point(d)
            r = right_of(h)
            for side in (-1, 1):
                q = v_add(p, v_mul(r, side * (HALF_ROAD + 6.5)))
                decor.append(obj("Decor%03d" % k, [{
                    "type": "SpawnTemplatePoint", "templates": [asset(t) for t in DECOR],
                    "propBaseTemplate": asset("Prefabs/Decor/PropBase"),
                }], position=[r3(q[0]), 0, r3(q[1])], rotation=[0, r3((k * 47) % 360), 0]))
                k += 1
        d += 24.0
    decoration = obj("Decoration", children=decor)

    level = obj("Level%d" % index, [{
        "type": "Level", "index": index, "enemyCount": layout["enemyCount"], "moneyReward": layout["moneyReward"],
        "playerSpawnPoint": ref("Spawns/Player"),
        "enemySpawnPoints": [ref("Spawns/Enemy%d" % e) for e in range(4)],
        "waypointsHolder": ref("Waypoints"),
    }, {"type": "LevelGenerate"}], [
        waypoints, road, spawns, obj("Obstacles", children=obstacles), finish, start_line, death, ground,
        decoration,
    ])
    write("Resources/Prefabs/Levels/Level%d.json" % index, level)

    if report:
        gaps = [v_len(v_sub(lanes["Lane1"][(k + 1) % len(dense)], lanes["Lane1"][k])) for k in range(len(dense))]
        radii = sorted(set(c[2] for c in layout["corners"]))
        print("Level%d: loop %.0f m, %d waypoints %.1f-%.1f m apart, corner radii %s m, obstacles at %s, "
              "finish at %.0f m, %d decoration points" % (index, length, len(dense), min(gaps), max(gaps), radii,
                                                          ", ".join("%.0f" % s for s in slots), finish_d, len(decor)))


# --------------------------------------------------------------------------------------------------
# cars: visual models only (the agent's own body carries the colliders). The agent's origin is the
# chassis centre, which rides about 0.9 m above the road; wheels reach down to y = -0.92.

WHEEL_Y = -0.56
MODEL_LIFT = 0.3  # the chassis centre rides 0.62 m above the road; lifts the models onto their wheels
WHEEL_R = 0.36


def wheels(front_z, rear_z, track=0.86, radius=WHEEL_R, width=0.32, colour="#1E1E24"):
    out = []
    for name, x, z in (("WheelFL", -track, front_z), ("WheelFR", track, front_z), ("WheelRL", -track, rear_z),
                       ("WheelRR", track, rear_z)):
        out.append(part(name, [x, WHEEL_Y + (WHEEL_R - radius), z], [2 * radius, width, 2 * radius], lit(colour),
                        kind="Cylinder", rotation=[0, 0, 90]))
    return out


def windows(colour="#9FD8FF"):
    return lit(colour)


CARS = [
    # id, name, price, silhouette builder
    (0, "Pip", 0, "hatch", ("#FF595E", "#FFFFFF")),
    (1, "Haystack", 150, "pickup", ("#FFCA3A", "#5A3E1B")),
    (2, "Swiftail", 200, "sports", ("#1982C4", "#FFFFFF")),
    (3, "Boulderback", 250, "truck", ("#8AC926", "#2B2D42")),
    (4, "Zipper", 150, "kart", ("#FF924C", "#222222")),
    (5, "Lunchbox", 200, "van", ("#6A4C93", "#FFD6FF")),
    (6, "Wedgie", 300, "wedge", ("#F15BB5", "#FEE440")),
    (7, "Dune Hopper", 250, "buggy", ("#C5A880", "#3A3A3A")),
    (8, "Roarstripe", 350, "muscle", ("#E63946", "#F1FAEE")),
    (9, "Bubble", 400, "bubble", ("#00BBF9", "#FFFFFF")),
]


def car_parts(kind, body, trim):
    glass = windows()
    dark = "#2B2D42"
    if kind == "hatch":
        return [part("Body", [0, -0.2, 0], [1.8, 0.6, 3.8], lit(body)),
                part("Cabin", [0, 0.35, -0.35], [1.6, 0.55, 2.2], lit(body)),
                part("Windscreen", [0, 0.36, 0.78], [1.5, 0.45, 0.05], glass, rotation=[-25, 0, 0]),
                part("Stripe", [0, 0.11, 0.9], [0.35, 0.02, 1.6], lit(trim)),
                part("BumperF", [0, -0.35, 1.95], [1.85, 0.25, 0.15], lit(dark)),
                part("BumperR", [0, -0.35, -1.95], [1.85, 0.25, 0.15], lit(dark))] + wheels(1.25, -1.25)
    if kind == "pickup":
        return [part("Body", [0, -0.15, 0], [1.9, 0.7, 4.2], lit(body)),
                part("Cabin", [0, 0.5, 0.55], [1.75, 0.7, 1.5], lit(body)),
                part("Windscreen", [0, 0.52, 1.32], [1.6, 0.55, 0.05], glass, rotation=[-15, 0, 0]),
                part("Bed", [0, 0.22, -1.2], [1.7, 0.05, 1.7], lit(trim)),
                part("Tailgate", [0, 0.35, -2.07], [1.8, 0.3, 0.08], lit(body)),
                part("Rollbar", [0, 0.55, -0.35], [1.7, 0.08, 0.08], lit(dark))] + wheels(1.35, -1.35, radius=0.4)
    if kind == "sports":
        return [part("Body", [0, -0.3, 0], [1.9, 0.45, 4.2], lit(body)),
                part("Nose", [0, -0.1, 1.55], [1.8, 0.35, 1.1], lit(body), kind="Wedge", rotation=[0, 180, 0]),
                part("Cabin", [0, 0.1, -0.35], [1.5, 0.4, 1.7], lit(glass["color"])),
                part("Spoiler", [0, 0.25, -1.95], [1.8, 0.08, 0.4], lit(trim)),
                part("SpoilerL", [-0.7, 0.05, -1.95], [0.08, 0.35, 0.3], lit(trim)),
                part("SpoilerR", [0.7, 0.05, -1.95], [0.08, 0.35, 0.3], lit(trim)),
                part("Stripe", [0, -0.07, 0.3], [0.5, 0.02, 3.4], lit(trim))] + wheels(1.35, -1.3)
    if kind == "truck":
        return [part("Chassis", [0, -0.35, 0], [1.8, 0.35, 4.4], lit(dark)),
                part("Cab", [0, 0.4, 1.35], [1.9, 1.2, 1.5], lit(body)),
                part("Windscreen", [0, 0.65, 2.11], [1.7, 0.6, 0.05], glass),
                part("Box", [0, 0.55, -0.85], [1.95, 1.5, 2.6], lit(trim)),
                part("Grille", [0, -0.05, 2.12], [1.5, 0.4, 0.06], lit("#C0C0C0"))] + wheels(1.5, -1.5, radius=0.42)
    if kind == "kart":
        return [part("Floor", [0, -0.5, 0], [1.6, 0.15, 3.2], lit(body)),
                part("Nose", [0, -0.35, 1.5], [1.2, 0.3, 0.8], lit(body), kind="Wedge", rotation=[0, 180, 0]),
                part("Seat", [0, -0.1, -0.4], [0.7, 0.7, 0.6], lit(trim)),
                part("Wheel", [0, 0.05, 0.35], [0.45, 0.06, 0.45], lit(trim), kind="Cylinder", rotation=[60, 0, 0]),
                part("Engine", [0, -0.2, -1.25], [0.9, 0.45, 0.6], lit("#9A9A9A")),
                part("Bumper", [0, -0.45, -1.65], [1.9, 0.15, 0.2], lit(trim))] + wheels(1.1, -1.15, track=0.95,
                                                                                      radius=0.32, width=0.4)
    if kind == "van":
        return [part("Body", [0, 0.25, -0.15], [1.9, 1.55, 3.9], lit(body)),
                part("Hood", [0, -0.2, 1.95], [1.85, 0.65, 0.5], lit(body)),
                part("Windscreen", [0, 0.55, 1.8], [1.7, 0.7, 0.05], glass, rotation=[-20, 0, 0]),
                part("SideWindowL", [-0.96, 0.6, -0.3], [0.04, 0.5, 2.4], glass),
                part("SideWindowR", [0.96, 0.6, -0.3], [0.04, 0.5, 2.4], glass),
                part("Band", [0, 0.0, -0.15], [1.92, 0.2, 3.92], lit(trim))] + wheels(1.4, -1.3)
    if kind == "wedge":
        return [part("Body", [0, -0.15, 0], [1.9, 0.75, 4.2], lit(body), kind="Wedge", rotation=[0, 180, 0]),
                part("Canopy", [0, 0.15, -0.4], [1.3, 0.35, 1.4], lit(glass["color"]), kind="Wedge",
                     rotation=[0, 180, 0]),
                part("Fin", [0, 0.4, -1.8], [0.1, 0.6, 0.7], lit(trim)),
                part("Stripe", [0, -0.52, 0], [1.95, 0.1, 4.25], lit(trim))] + wheels(1.3, -1.35)
    if kind == "buggy":
        cage = "#3A3A3A"
        return [part("Tub", [0, -0.3, 0], [1.6, 0.45, 3.4], lit(body)),
                part("BarFL", [-0.7, 0.25, 0.7], [0.08, 0.9, 0.08], lit(cage)),
                part("BarFR", [0.7, 0.25, 0.7], [0.08, 0.9, 0.08], lit(cage)),
                part("BarRL", [-0.7, 0.25, -0.8], [0.08, 0.9, 0.08], lit(cage)),
                part("BarRR", [0.7, 0.25, -0.8], [0.08, 0.9, 0.08], lit(cage)),
                part("Roof", [0, 0.72, -0.05], [1.5, 0.08, 1.6], lit(cage)),
                part("Seats", [0, -0.0, -0.1], [1.1, 0.5, 0.6], lit(trim)),
                part("Spare", [0, 0.0, -1.85], [0.7, 0.25, 0.7], lit("#1E1E24"), kind="Cylinder",
                     rotation=[90, 0, 0])] + wheels(1.3, -1.3, track=0.98, radius=0.44, width=0.42)
    if kind == "muscle":
        return [part("Body", [0, -0.2, 0], [1.95, 0.6, 4.5], lit(body)),
                part("Cabin", [0, 0.3, -0.5], [1.65, 0.45, 1.8], lit(body)),
                part("Glass", [0, 0.3, -0.5], [1.6, 0.35, 1.82], glass),
                part("Scoop", [0, 0.16, 1.2], [0.6, 0.15, 0.9], lit(dark)),
                part("StripeL", [-0.25, 0.11, 0.6], [0.22, 0.02, 3.2], lit(trim)),
                part("StripeR", [0.25, 0.11, 0.6], [0.22, 0.02, 3.2], lit(trim)),
                part("Exhausts", [0, -0.45, -2.3], [0.9, 0.15, 0.2], lit("#C0C0C0"))] + wheels(1.45, -1.4,
                                                                                             radius=0.4, width=0.4)
    if kind == "bubble":
        return [part("Shell", [0, 0.05, 0], [1.8, 1.3, 3.2], lit(body), kind="Sphere"),
                part("Dome", [0, 0.45, 0.25], [1.3, 0.8, 1.6], lit(glass["color"]), kind="Sphere"),
                part("Skirt", [0, -0.42, 0], [1.85, 0.2, 3.0], lit(trim)),
                part("Light", [0, 0.05, 1.58], [0.5, 0.25, 0.08], lit("#FFF3B0"))] + wheels(1.0, -1.0, track=0.78,
                                                                                        radius=0.32)
    raise ValueError(kind)


# The shop shows a car the player does not own as a silhouette: the meshes of the model's root and of
# its direct children turn black, deeper ones keep their colours. So the parts that make a car's shape
# (body, cabin, wheels...) are the root's direct children, and each car keeps a small detail one level
# deeper, on the part it belongs to, that shows its colours on the silhouette.
CAR_DETAILS = {
    "hatch": [("Stripe", "Body")],
    "pickup": [("Bed", "Body")],
    "sports": [("Stripe", "Body")],
    "truck": [("Grille", "Cab")],
    "kart": [("Wheel", "Floor")],
    "van": [("Band", "Body")],
    "wedge": [("Stripe", "Body")],
    "buggy": [("Seats", "Tub")],
    "muscle": [("StripeL", "Body"), ("StripeR", "Body")],
    "bubble": [("Light", "Shell")],
}


def car_model(car_id, kind, body, trim):
    """The car's template: its parts lifted onto their wheels under the root, its details on their parts.

    The parts are laid out in the car's own space by car_parts; a detail keeps the place and turn it has
    there, written relative to its parent part (parts are turned about y only, by whole half turns).
    """
    parts = car_parts(kind, body, trim)
    by_name = {p["name"]: p for p in parts}
    details = dict(CAR_DETAILS[kind])
    for detail, parent in details.items():
        d, p = by_name[detail], by_name[parent]
        turn = p.get("rotation", [0, 0, 0])
        if turn[0] or turn[2] or turn[1] % 180:
            raise ValueError("%s: parent %s of %s must be turned about y by half turns" % (kind, parent, detail))
        flip = -1 if turn[1] % 360 else 1  # a half turn about y maps (x, y, z) to (-x, y, -z)
        offset = [d["position"][k] - p["position"][k] for k in range(3)]
        d["position"] = [r3(flip * offset[0]), r3(offset[1]), r3(flip * offset[2])]
        own = d.get("rotation", [0, 0, 0])
        if turn[1] or "rotation" in d:
            d["rotation"] = [own[0], r3(own[1] - turn[1]), own[2]]
        p.setdefault("children", []).append(d)
    children = []
    for p in parts:
        if p["name"] in details:
            continue
        p["position"] = [p["position"][0], r3(p["position"][1] + MODEL_LIFT), p["position"][2]]
        children.append(p)
    return obj("Car%d" % car_id, children=children)


def write_cars():
    for car_id, name, price, kind, (body, trim) in CARS:
        write("Resources/Prefabs/Cars/Car%d.json" % car_id, car_model(car_id, kind, body, trim))
        write("Resources/Data/ShopData/Car%d.json" % car_id, {
            "type": "ShopElementData", "id": car_id, "name": name, "price": price,
            "carTemplate": asset("Prefabs/Cars/Car%d" % car_id),
        })


# --------------------------------------------------------------------------------------------------
# nicknames

NAMES = [
    "TurboTom", "Nova", "Lily_R", "Grease Monkey", "Kai99", "Sparky", "DriftQueen", "Moxie", "Pixel_Pete",
    "Rusty Bolts", "Zoomzoom", "Jax", "Mila_K", "Blaze77", "Captain Clutch", "Nitro Nell", "Wren", "Skid Row",
    "Tofu", "Vroomba", "Luna_Z", "Gearhead", "Ollie42", "Piston Pat", "Rocket Rae", "Dash", "Yuki_T",
    "Burnout Ben", "Cosmo", "Tilly", "Axle_Rose", "Mango", "Redline Rita", "Finn_05", "Quackers", "Sunny D",
    "Torque", "Bee Bop", "Zara88", "Noodle", "Hot Wheelie", "Indigo", "Pepper_J", "Ziggy", "Chrome Dome",
    "Mika", "Slipstream", "Turtle Power", "Boost", "Ember_L", "Kit Kat", "Wobbles", "Rev_Ava", "Gizmo",
    "Apex Annie", "Lugnut", "Kiwi", "Paddle Shift", "Neon Nico", "Dusty", "Sprocket", "Hazel_V", "Tailspin",
]


def write_names():
    assert len(NAMES) >= 50 and len(set(NAMES)) == len(NAMES)
    full = os.path.join(RES, "Other", "names.json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps(NAMES, indent=1, ensure_ascii=False) + "\n")


# --------------------------------------------------------------------------------------------------
# the race agents in the main scene

AGENT_OBJECTS = ["GameAgentsHolder", "PlayerCar", "PlayerCar Waypoint Target", "Rival0", "Rival0 Waypoint Target",
                 "Rival1", "Rival1 Waypoint Target", "Rival2", "Rival2 Waypoint Target", "Rival3",
                 "Rival3 Waypoint Target", "Sun"]

CHASSIS = [1.8, 0.8, 4.0]


# One car body for every agent: the same chassis, mass, engine and driver for all, so races are
# decided by timing. Agents in the main scene nest it and add their own parts. The engine takes the
# car from a standstill to its cruising pace (about 57 mph) in about 3 s; the driver's throttle has no
# random wander, so every car drives off from a stop area in the same time (the obstacles' windows
# are cut to that time).
RACE_CAR = obj("RaceCar", [
    {"type": "Rigidbody", "mass": 1200, "drag": 0.05, "angularDrag": 0.5, "centerOfMass": [0, -0.35, 0]},
    {"type": "BoxCollider", "size": CHASSIS},
    {"type": "VehicleController", "topSpeed": 60, "engineTorque": 4100, "brakeTorque": 7000,
     "handbrakeTorque": 9000, "frictionSlip": 2.4, "rollInfluence": 0.05},
    {"type": "CarAIControl", "m_BrakeCondition": "TargetDirectionDifference", "m_CautiousMaxAngle": 80,
     "m_CautiousSpeedFactor": 0.3, "m_LateralWanderDistance": 1.5, "m_AccelSensitivity": 0.2,
     "m_AccelWanderAmount": 0.0},
    {"type": "WaypointProgressTracker"},
    {"type": "BlobShadow", "width": 2.0, "length": 4.3, "heightOffset": -0.88},
])


def car_body(name, layer, position, agent_component, lane, extra_children=()):
    target = name + " Waypoint Target"
    return obj(name, [
        {"type": "CarAIControl", "m_Target": ref(target)},
        {"type": "WaypointProgressTracker", "target": ref(target)},
        {"type": "WayPointCircuitChooser", "tracker": ref(name, "WaypointProgressTracker"), "waypointTag": lane},
        agent_component,
    ], list(extra_children), template="Prefabs/Agents/RaceCar", position=position, layer=layer)


def write_main_scene():
    path = os.path.join(ASSETS, "Scenes", "Main.json")
    with open(path, encoding="utf-8") as f:
        scene = json.load(f)

    agent_refs = lambda n: {"carAiControl": ref(n, "CarAIControl"), "tracker": ref(n, "WaypointProgressTracker"),
                            "rigidbody": ref(n, "Rigidbody")}
    objects = []
    player = dict({"type": "PlayerControl", "vehicleController": ref("PlayerCar", "VehicleController")},
                  **agent_refs("PlayerCar"))
    objects.append(car_body("PlayerCar", 9, [0, SPAWN_HEIGHT, 12], player, "Lane1"))
    objects.append(obj("PlayerCar Waypoint Target"))
    rival_lanes = ["Lane0", "Lane2", "Lane0", "Lane2"]
    rival_models = [2, 8, 6, 3]
    grid = [(-LANE_OFFSET, 12.0), (LANE_OFFSET, 12.0), (-LANE_OFFSET, 4.0), (LANE_OFFSET, 4.0)]
    for k in range(4):
        name = "Rival%d" % k
        enemy = dict({"type": "EnemyControl", "enemyIndex": k, "nicknameText": ref(name + "/Nickname", "TextLabel")},
                     **agent_refs(name))
        children = [
            obj("Model", template="Prefabs/Cars/Car%d" % rival_models[k]),
            # the name turns its back to the main camera, so it reads from wherever the camera films it;
            # it stays between 14 and 26 pixels tall, fades out near the camera, and shows only once the
            # rival is ahead of the player's car (seen from the camera), so it never covers that car
            obj("Nickname", [{"type": "TextLabel", "text": "", "size": 0.9, "color": "#FFFFFF",
                              "outlineColor": "#000000", "outlineWidth": 0.12, "faceCamera": False,
                              "minScreenHeight": 14, "maxScreenHeight": 26, "hideNearerThan": 3,
                              "keepBehind": ref("PlayerCar"), "behindMargin": 2, "fadeDistance": 2},
                             {"type": "LookAtTarget", "lookAtCamera": True, "inverseZ": True}],
                position=[0, 2.1, 0]),
        ]
        objects.append(car_body(name, 8, [grid[k][0], SPAWN_HEIGHT, grid[k][1]], enemy, rival_lanes[k], children))
        objects.append(obj(name + " Waypoint Target"))
    objects.append(obj("GameAgentsHolder", [{
        "type": "GameAgentsHolder", "playerControl": ref("PlayerCar", "PlayerControl"),
        "enemyControls": [ref("Rival%d" % k, "EnemyControl") for k in range(4)],
    }]))
    objects.append(obj("Sun", [{"type": "Light", "color": "#FFF4E0", "intensity": 1.05,
                                "ambient": [0.5, 0.52, 0.58]}], rotation=[50, -30, 0]))
    # the generated objects replace their earlier selves where those stood (so a rewrite with nothing
    # new leaves the file as it was); objects the scene did not have yet go after the last of them
    old = scene.get("objects", [])
    fresh = {o["name"]: o for o in objects}
    merged, placed = [], set()
    for o in old:
        name = o.get("name")
        if name in fresh:
            merged.append(fresh[name])
            placed.add(name)
        elif name not in AGENT_OBJECTS:
            merged.append(o)
    last = max((k for k, o in enumerate(merged) if o.get("name") in placed), default=len(merged) - 1)
    merged[last + 1:last + 1] = [o for o in objects if o["name"] not in placed]
    scene["objects"] = merged
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--report", action="store_true", help="print each level's figures")
    parser.add_argument("--no-scene", action="store_true", help="leave Scenes/Main.json alone")
    args = parser.parse_args()
    write_obstacles()
    write_decor()
    failed = False
    for layout in LEVELS:
        try:
            make_level(layout, args.report)
        except ValueError as error:
            print("Level%d: %s" % (layout["index"], error), file=sys.stderr)
            failed = True
    write_cars()
    write("Resources/Prefabs/Agents/RaceCar.json", RACE_CAR)
    write_names()
    if not args.no_scene:
        write_main_scene()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
