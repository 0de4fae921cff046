#include "autoplay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include "Route/CarAIControl.h"

#include "BaseAgentControl.h"
#include "EnemyControl.h"
#include "Game/Data/ShopElementData.h"
#include "GameAgentsHolder.h"
#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/UI/Elements/BaseButton.h"
#include "Gameplay/CompleteLevelCollider.h"
#include "Gameplay/PlayerControl.h"
#include "Level.h"
#include "Managers/GameManager.h"
#include "Managers/GarageManager.h"
#include "Managers/LevelManager.h"
#include "Managers/MoneyManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "Obstacle.h"
#include "Route/WaypointCircuit.h"
#include "Route/WaypointProgressTracker.h"
#include "StopAreaCollider.h"
#include "UI/Elements/Buttons/ReloadGameButton.h"
#include "UI/Elements/Buttons/ShopButton.h"
#include "UI/Elements/Buttons/StartButton.h"
#include "UI/Elements/PlayerInputUIElement.h"
#include "UI/Windows/ShopTableElement.h"
#include "UI/Windows/ShopWindow.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs_store.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "screen_buttons.h"
#include "stuck_watch.h"

namespace holdrace {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;
using Managers::UltimateAbilityState;

namespace {

// How a person plays: a short look at the screen before pressing a button, a finger lifted and
// pressed again after the car was put back.
constexpr double ButtonDelaySeconds = 0.6;
constexpr double RepressAfterHitSeconds = 1.15;
constexpr double HitDedupSeconds = 1.0;  // one reset per hit (the reset takes a second)

// What the careful driver knows of its car, from driving it: how it gathers speed while held and how
// hard it stops when let go (a little below what the brakes give, to be safe), and how long the car
// takes to answer the finger.
constexpr float HeldAcceleration = 6.0f;      // m/s², from a standstill while held
constexpr float CruiseSpeed = 25.0f;          // m/s, the car's pace on a straight
constexpr float BrakingDeceleration = 16.0f;  // m/s² while let go
constexpr float ResponseSeconds = 0.06f;      // from the finger to the wheels
constexpr float HalfCarLength = 2.2f;

// What the driver sees of an obstacle's moving parts: where they could hit a car (low over the road)
// and where they would hit its own car (over its lane, lower than its roof).
constexpr int DeadlyLayer = 10;
constexpr float HalfRoadWidth = 7.5f;
constexpr float LowOverRoad = 1.5f;
constexpr float OwnLaneHalfWidth = 2.4f;  // half a car and the car's sideways wander
constexpr float CarTop = 1.15f;           // a little above the car body
constexpr float UnseenReach = 3.5f;       // how far along the road to keep clear before it has seen them low
constexpr float StopShort = 1.5f;         // metres left between a stopped car's nose and the parts' reach

// How sure the driver wants to be of an opening: in by this long after it opens and out by when the
// parts come back into its lane.
constexpr double EnterMargin = 0.1;
constexpr double LeaveMargin = 0.0;
// How long before an expected opening the car may already have to brake for a closed obstacle.
constexpr double EarlyBrakeSeconds = 0.5;
// How long after the first look a change still counts as the start of a spell (the race's first step
// settling), and what the driver expects of obstacles before it has seen one open and close.
constexpr double SettleSeconds = 0.1;
constexpr double FirstOpenSeconds = 2.5;
constexpr double FirstClosedSeconds = 1.2;
// A closed obstacle further ahead than this does not change how the driver holds.
constexpr float LookAheadMetres = 140.0f;
// Where an obstacle lies along the route is found by route samples a metre apart; a loop longer than
// this many metres gets this many samples, further apart, so the search takes a bounded time whatever
// length the content gives it (races run on loops of a few hundred metres).
constexpr int MaxRouteSamples = 1 << 14;

// A race that has not finished in this long never will (races take under a minute): the run stops
// rather than play on for ever.
constexpr double StuckRaceSeconds = 600.0;
// A race still without a level this long after its start has nothing to finish.
constexpr double NoLevelSeconds = 1.0;

// A screen whose button does not come up in this long (after the look at it) has none: the run stops.
constexpr double ButtonWaitSeconds = 5.0;
// The finger the driver holds the screen with, apart from the mouse (0) and a person's fingers.
constexpr long long DriverPointer = 4242;
// The finger it swipes and presses with in the garage.
constexpr long long ShopPointer = 4243;
// A swipe across the garage's pager: from near one edge of it to near the other (more than half a page,
// so it turns the page however slowly it goes), in this many frames.
constexpr float SwipeFrom = 0.85f;
constexpr int SwipeMoves = 12;
// Swipes tried toward one page before the driver takes the page it sees.
constexpr int MaxSwipes = 3;
// The object of the garage window that closes it, as its template names it.
constexpr const char* ShopCloseControl = "CloseButton";

Managers::GameManager* Game() {
    if (!GameEngine::Gameplay::BaseInitManager::IsInited())
        return nullptr;
    return SingletonManager::Get<Managers::GameManager>();
}

Level* LiveLevel() {
    if (!GameEngine::Gameplay::BaseInitManager::IsInited())
        return nullptr;
    auto* levels = SingletonManager::Get<Managers::LevelManager>();
    return levels ? levels->CurrentLevel.Get().Get() : nullptr;
}

}  // namespace

Gameplay::PlayerControl* AutoplayDriver::Player() {
    // The player's car never leaves the scene, so one look is enough.
    if (player_)
        return player_.Get();
    auto* holder = engine_.GetScene().FindObjectOfType<GameAgentsHolder>();
    if (holder)
        player_ = holder->playerControl;
    return player_.Get();
}

Strategy ParseStrategy(const std::string& name) {
    if (name == "careful")
        return Strategy::Careful;
    if (name == "reckless")
        return Strategy::Reckless;
    if (name == "idle")
        return Strategy::Idle;
    return Strategy::None;
}

std::string RaceRecord::ToJson() const {
    nlohmann::ordered_json j;
    j["race"] = race;
    j["result"] = won ? "won" : "lost";
    j["levelIndex"] = levelIndex;
    j["progressLevel"] = progressLevel;
    j["rivals"] = rivals;
    j["levelRivals"] = levelRivals;
    j["seconds"] = std::round(seconds * 10.0) / 10.0;
    j["playerResets"] = playerResets;
    j["rivalResets"] = rivalResets;
    j["abilityActivations"] = abilityActivations;
    j["money"] = money;
    j["winner"] = winner;
    j["carId"] = carId;
    j["adsShown"] = adsShown;
    j["stuckSeconds"] = std::round(stuckSeconds * 10.0) / 10.0;
    j["saved"] = saved;
    return j.dump();
}

AutoplayDriver::AutoplayDriver(platform::Engine& engine, Strategy strategy, int raceLimit,
                               std::function<void(const RaceRecord&)> onRace)
    : engine_(engine),
      strategy_(strategy),
      raceLimit_(raceLimit),
      onRace_(std::move(onRace)),
      usualOpenSeconds_(FirstOpenSeconds),
      usualClosedSeconds_(FirstClosedSeconds) {
    lastHitAt_.reserve(8);
    obstacles_.reserve(16);
}

AutoplayDriver::~AutoplayDriver() {
    Unsubscribe();
}

bool AutoplayDriver::Subscribe() {
    if (subscribed_)
        return true;
    Managers::GameManager* game = Game();
    auto* ability = game ? SingletonManager::Get<Managers::UltimateAbilityManager>() : nullptr;
    if (!game || !ability)
        return false;
    game->gameState.AddListener(this, &AutoplayDriver::OnStateChanged);
    game->OnAgentReset.Add({this, &AutoplayDriver::OnAgentReset});
    ability->pd.currentState.AddListener(this, &AutoplayDriver::OnAbilityStateChanged);
    subscribed_ = true;
    OnStateChanged(game->gameState.Get());
    return true;
}

void AutoplayDriver::Unsubscribe() {
    if (!subscribed_)
        return;
    subscribed_ = false;
    Managers::GameManager* game = Game();
    if (!game)
        return;
    game->gameState.RemoveListener(this, &AutoplayDriver::OnStateChanged);
    game->OnAgentReset.Remove({this, &AutoplayDriver::OnAgentReset});
    if (auto* ability = SingletonManager::Get<Managers::UltimateAbilityManager>())
        ability->pd.currentState.RemoveListener(this, &AutoplayDriver::OnAbilityStateChanged);
}

void AutoplayDriver::OnStateChanged(State state) {
    double now = engine_.GetTime().GameTime();
    stateChangedAt_ = now;
    shopVisited_ = false;
    if (state == State::Start) {
        ReportFinishedRace();  // its end screen is left: the next race starts
        racing_ = true;
        raceStartedAt_ = now;
        repressAt_ = -1;
        lastHitAt_.clear();
        current_ = RaceRecord{};
        current_.race = racesFinished_ + 1;
        if (Level* level = LiveLevel()) {
            current_.levelIndex = level->index;
            current_.levelRivals = level->TotalEnemyCount;
            current_.rivals = level->enemyCount;
        }
    } else if (racing_ && (state == State::LevelPass || state == State::GameOver)) {
        FinishRace(state == State::LevelPass);
    }
}

void AutoplayDriver::OnAgentReset(BaseAgentControl& agent) {
    if (!racing_)
        return;
    double now = engine_.GetTime().GameTime();
    for (auto& [who, at] : lastHitAt_) {
        if (who.Get() != &agent)
            continue;
        if (now - at < HitDedupSeconds)
            return;  // the same hit, seen by another collider
        at = now;
        goto counted;
    }
    lastHitAt_.emplace_back(&agent, now);
counted:
    if (dynamic_cast<Gameplay::PlayerControl*>(&agent)) {
        ++current_.playerResets;
        lastPlayerHitAt_ = now;
        // The car is put back a second later; a held finger must be lifted and pressed again.
        repressAt_ = now + RepressAfterHitSeconds;
    } else {
        ++current_.rivalResets;
    }
}

void AutoplayDriver::OnAbilityStateChanged(UltimateAbilityState state) {
    if (racing_ && state == UltimateAbilityState::Activated)
        ++current_.abilityActivations;
}

bool AutoplayDriver::SteadyRacing() const {
    return racing_ && engine_.GetTime().GameTime() - raceStartedAt_ > 1.0;
}

void AutoplayDriver::FinishRace(bool won) {
    racing_ = false;
    SetHeld(false);
    current_.won = won;
    current_.seconds = engine_.GetTime().GameTime() - raceStartedAt_;
    if (auto* progress = SingletonManager::Get<Managers::ProgressManager>())
        current_.progressLevel = progress->progressLevel.Get();
    if (auto* money = SingletonManager::Get<Managers::MoneyManager>())
        current_.money = money->playerData.money.Get();
    current_.winner = won ? "player" : WinnerNickname();
    if (auto* garage = SingletonManager::Get<Managers::GarageManager>())
        current_.carId = garage->playerData.currentCarId.Get();
    current_.stuckSeconds = LongestStuckSeconds(engine_.GetScene());
    // The race result has been committed (or has failed to be) before the state changed.
    current_.saved = engine_.Prefs().IsSaved();
    ++racesFinished_;
    // The line waits until the race's end screen is left, when the interstitial it showed is known.
    reportPending_ = true;
    if (platform::HouseAds* ads = engine_.GetHouseAds())
        adsAtFinish_ = ads->InterstitialsShown();
}

void AutoplayDriver::ReportFinishedRace() {
    if (!reportPending_)
        return;
    reportPending_ = false;
    platform::HouseAds* ads = engine_.GetHouseAds();
    current_.adsShown = ads ? ads->InterstitialsShown() - adsAtFinish_ : 0;
    if (onRace_)
        onRace_(current_);
}

bool AutoplayDriver::CloseInterstitial(double now) {
    platform::HouseAds* ads = engine_.GetHouseAds();
    if (!ads || !ads->InterstitialShowing())
        return false;
    // the ad covers the screen: its close button, once its countdown is over, like a finger
    if (ads->InterstitialClosable())
        if (const platform::ui::RectLayout* close = ads->InterstitialCloseButton())
            engine_.UI().Tap(*close);
    screenFreeAt_ = now;
    return true;
}

std::string AutoplayDriver::WinnerNickname() const {
    // The rival that crossed the finish is the one standing nearest to it now.
    auto* finish = engine_.GetScene().FindObjectOfType<Gameplay::CompleteLevelCollider>();
    auto* holder = engine_.GetScene().FindObjectOfType<GameAgentsHolder>();
    if (!holder)
        return "rival";
    platform::Vector3 line = finish ? finish->GetTransform().Position() : platform::Vector3{};
    float best = std::numeric_limits<float>::max();
    std::string name = "rival";
    for (const auto& rival : holder->enemyControls) {
        EnemyControl* e = rival.Get();
        if (!e || !e->Object().ActiveInHierarchy())
            continue;
        float d = platform::Vector3::Distance(e->GetTransform().Position(), line);
        if (!finish)
            d = -e->TrackProgressNormalized();
        if (d < best) {
            best = d;
            name = e->nickName;
        }
    }
    return name;
}

void AutoplayDriver::LearnObstacles() {
    Level* level = LiveLevel();
    obstaclesLevel_ = level;
    obstacles_.clear();
    Gameplay::PlayerControl* player = Player();
    if (!level || !player || !player->tracker)
        return;
    Route::WaypointCircuit* circuit = player->tracker->circuit.Get();
    if (!circuit || !(circuit->Length > 0))
        return;
    if (!std::isfinite(circuit->Length)) {
        platform::log::Warning(
            "[autoplay] the route of level {0} has no finite length; the driver "
            "does not look out for its obstacles",
            level->index);
        return;
    }
    const double length = circuit->Length;
    const int samples = static_cast<int>(std::min<double>(std::ceil(length), MaxRouteSamples));
    const float spacing = length > MaxRouteSamples ? static_cast<float>(length / samples) : 1.0f;
    // Where each stop area's obstacle lies along the player's route, by the nearest route sample.
    for (StopAreaCollider* area : engine_.GetScene().FindObjectsOfType<StopAreaCollider>()) {
        Obstacle* obstacle = area->obstacle.Get();
        if (!obstacle || !area->Object().GetTransform().IsChildOf(level->GetTransform()))
            continue;
        platform::Vector3 at = obstacle->GetTransform().Position();
        float bestDistance = 0, bestSq = std::numeric_limits<float>::max();
        for (int k = 0; k < samples; ++k) {
            const float d = static_cast<float>(k) * spacing;
            platform::Vector3 p = circuit->GetRoutePosition(d);
            float sq = (p - at).SqrMagnitude();
            if (sq < bestSq) {
                bestSq = sq;
                bestDistance = d;
            }
        }
        ObstacleMark mark;
        mark.stopArea = area;
        mark.routeDistance = bestDistance;
        for (platform::BoxCollider* part :
             obstacle->Object().GetComponentsInChildren<platform::BoxCollider>())
            if (part->Object().Layer() == DeadlyLayer)
                mark.parts.emplace_back(part);
        obstacles_.push_back(std::move(mark));
    }
}

namespace {

// Seconds the held car takes to cover `metres` from `speed` (m/s), gathering speed up to the cruise.
float SecondsToCover(float metres, float speed) {
    if (metres <= 0)
        return 0;
    float t = ResponseSeconds;
    metres -= speed * ResponseSeconds;
    if (metres <= 0)
        return t;
    if (speed >= CruiseSpeed)
        return t + metres / speed;
    float rise = (CruiseSpeed - speed) / HeldAcceleration;
    float riseMetres = (speed + CruiseSpeed) * 0.5f * rise;
    if (metres <= riseMetres)
        return t + (std::sqrt(speed * speed + 2 * HeldAcceleration * metres) - speed) / HeldAcceleration;
    return t + rise + (metres - riseMetres) / CruiseSpeed;
}

// Metres the car runs from `speed` once let go.
float StoppingMetres(float speed) {
    return speed * ResponseSeconds + speed * speed / (2 * BrakingDeceleration);
}

float MaxAbs(platform::Vector3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// A box part's 27 points in an obstacle's frame, estimated from its centre and its three half axes
// there (the way into the frame is affine). The estimate only rules points out, with room for the
// rounding of both, so the points that count are always the exactly transformed ones.
struct PartEstimate {
    platform::Vector3 centre, axes[3];
    float slack = 0;
    bool usable = false;

    PartEstimate(const platform::Transform& frame, const platform::Transform& part, platform::Vector3 middle,
                 platform::Vector3 size) {
        auto toFrame = [&](platform::Vector3 local) {
            return frame.InverseTransformPoint(part.TransformPoint(local));
        };
        centre = toFrame(middle);
        axes[0] = toFrame(middle + platform::Vector3{size.x * 0.5f, 0, 0}) - centre;
        axes[1] = toFrame(middle + platform::Vector3{0, size.y * 0.5f, 0}) - centre;
        axes[2] = toFrame(middle + platform::Vector3{0, 0, size.z * 0.5f}) - centre;
        float span = MaxAbs(centre) + MaxAbs(axes[0]) + MaxAbs(axes[1]) + MaxAbs(axes[2]) +
                     MaxAbs(frame.Position()) + MaxAbs(part.Position());
        slack = 1e-3f + 1e-4f * span;
        usable = std::isfinite(span);
    }
    /// True when every point is surely beside the road or above the low band over it.
    bool AllClear() const {
        if (!usable)
            return false;
        auto reach = [&](float platform::Vector3::*axis) {
            return std::fabs(axes[0].*axis) + std::fabs(axes[1].*axis) + std::fabs(axes[2].*axis);
        };
        return centre.y - reach(&platform::Vector3::y) >= LowOverRoad + slack ||
               std::fabs(centre.x) - reach(&platform::Vector3::x) >= HalfRoadWidth + slack;
    }
    /// False when the point (-1, 0 or 1 along each half axis) is surely beside the road or above the low
    /// band over it.
    bool MayBeLow(int i, int j, int k) const {
        if (!usable)
            return true;
        platform::Vector3 p = centre + axes[0] * static_cast<float>(i) + axes[1] * static_cast<float>(j) +
                              axes[2] * static_cast<float>(k);
        return std::fabs(p.x) < HalfRoadWidth + slack && p.y < LowOverRoad + slack;
    }
};

}  // namespace

void AutoplayDriver::WatchObstacles(double now) {
    for (ObstacleMark& mark : obstacles_) {
        const StopAreaCollider* area = mark.stopArea.Get();
        Obstacle* obstacle = area ? area->obstacle.Get() : nullptr;
        if (!obstacle)
            continue;
        // how far along the road the moving parts come while they are low over it, and whether they
        // are where the car would be
        bool inLane = false;
        const platform::Transform& frame = obstacle->GetTransform();
        for (const platform::Handle<platform::BoxCollider>& handle : mark.parts) {
            const platform::BoxCollider* part = handle.Get();
            if (!part)
                continue;
            const platform::Transform& t = part->GetTransform();
            const PartEstimate estimate(frame, t, part->center, part->size);
            if (estimate.AllClear())
                continue;
            for (int point = 0; point < 27; ++point) {  // corners, edge middles, face middles, centre
                if (!estimate.MayBeLow(point % 3 - 1, point / 3 % 3 - 1, point / 9 - 1))
                    continue;
                platform::Vector3 local =
                    part->center +
                    platform::Vector3{part->size.x * static_cast<float>(point % 3 - 1) * 0.5f,
                                      part->size.y * static_cast<float>(point / 3 % 3 - 1) * 0.5f,
                                      part->size.z * static_cast<float>(point / 9 - 1) * 0.5f};
                platform::Vector3 p = frame.InverseTransformPoint(t.TransformPoint(local));
                if (std::fabs(p.x) >= HalfRoadWidth || p.y >= LowOverRoad)
                    continue;
                if (std::fabs(p.x) < OwnLaneHalfWidth && p.y < CarTop)
                    inLane = true;
                // the route runs along the obstacle's +Z: before it is -Z
                if (p.z < 0)
                    mark.reachBefore = std::max(mark.reachBefore, -p.z);
                else
                    mark.reachAfter = std::max(mark.reachAfter, p.z);
                mark.seenLow = true;
            }
        }
        bool open = obstacle->canBePassed.Get();
        if (!mark.seen) {
            mark.seen = true;
            mark.open = open;
            mark.inLane = inLane;
            mark.watchedSince = now;
            continue;
        }
        // How long after the road is reported blocked the parts reach the car's lane, and how long
        // after they leave it the road is reported clear: the shortest seen of each.
        if (inLane != mark.inLane) {
            if (inLane && mark.closedAt >= 0 && mark.closedAt > mark.laneLeftAt) {
                double lead = now - mark.closedAt;
                mark.lead = mark.lead < 0 ? lead : std::min(mark.lead, lead);
            }
            if (!inLane)
                mark.laneLeftAt = now;
            else
                mark.laneEnteredAt = now;
            mark.inLane = inLane;
        }
        if (open == mark.open)
            continue;
        if (!open) {
            mark.closedAt = now;
        } else if (mark.laneLeftAt > mark.closedAt && mark.closedAt >= 0) {
            double lag = now - mark.laneLeftAt;
            mark.lag = mark.lag < 0 ? lag : std::min(mark.lag, lag);
        }
        // A spell counts once it was seen from its start; a change right at the first look may only be
        // the race's first step settling.
        if (mark.changedAt >= mark.watchedSince + SettleSeconds) {
            double spell = now - mark.changedAt;
            // A hit pauses an obstacle for a second while its part is on the road: that stretches a
            // closed spell, never an open one, so the longest window and the shortest wait are its own.
            if (mark.open) {
                mark.openSeconds = std::max(mark.openSeconds, spell);
                usualOpenSeconds_ = spell;
            } else {
                mark.closedSeconds = mark.closedSeconds > 0 ? std::min(mark.closedSeconds, spell) : spell;
                usualClosedSeconds_ = spell;
            }
        }
        mark.open = open;
        mark.changedAt = now;
    }
}

bool AutoplayDriver::CarefulHold(double now, float speed, float here) {
    double abilityLeft = 0;
    if (auto* ability = SingletonManager::Get<Managers::UltimateAbilityManager>())
        if (ability->pd.currentState.Get() == UltimateAbilityState::Activated)
            abilityLeft = ability->pd.currentUltimateValue.Get() / 3.0 * 0.02;

    bool hold = true;
    for (const ObstacleMark& mark : obstacles_) {
        float ahead =
            mark.routeDistance - here;  // a race is shorter than the loop: nothing comes round again
        float gapIn = ahead - (mark.seenLow ? mark.reachBefore : UnseenReach) -
                      HalfCarLength;  // till the nose can be hit
        float gapOut =
            ahead + (mark.seenLow ? mark.reachAfter : UnseenReach) + HalfCarLength;  // till the tail is clear
        if (gapOut < 0 || gapIn > LookAheadMetres)
            continue;
        if (gapIn <= 0)
            continue;  // already where it can be hit: on through
        double tOut = SecondsToCover(gapOut, speed) + LeaveMargin;
        if (tOut < abilityLeft)
            continue;  // the car passes through obstacles for a while yet

        // The open spells ahead as the driver expects them from what it has seen (before it has seen
        // a whole spell, from how long the obstacles it saw before stayed open and closed). A window
        // that was already open at the first look may be about to close.
        double openSeconds = mark.openSeconds > 0 ? mark.openSeconds : usualOpenSeconds_;
        double closedSeconds = mark.closedSeconds > 0 ? mark.closedSeconds : usualClosedSeconds_;
        bool fromStart = mark.changedAt >= mark.watchedSince + SettleSeconds;
        double since = now - mark.changedAt;
        double lead = mark.lead > 0 ? mark.lead : 0;  // the lane stays clear this long after a close
        double lag = mark.lag > 0 ? mark.lag : 0;     // and is clear this long before an opening
        double nextOpening;                           // from now
        if (mark.open) {
            double openUntil = fromStart ? openSeconds - since + lead : 0;
            if (tOut <= openUntil)
                continue;  // through while it is open
            nextOpening = std::max(0.0, openUntil - lead) + closedSeconds - lag;
        } else if (mark.closedAt >= 0 && mark.laneEnteredAt < mark.closedAt && !mark.inLane &&
                   tOut <= lead - (now - mark.closedAt)) {
            continue;  // reported blocked a moment ago, but through before the parts reach the lane
        } else if (mark.closedAt >= 0 && mark.laneLeftAt > mark.closedAt && !mark.inLane && lag > 0 &&
                   tOut <= std::max(0.0, closedSeconds - since) + openSeconds + lead) {
            continue;  // the parts have left the lane: clear till the window after the coming one ends
        } else {
            nextOpening = fromStart ? std::max(0.0, closedSeconds - since - lag) : closedSeconds / 2;
        }

        // Not sure of getting through: keep the car able to stop short of the obstacle, and slow
        // down so as to be at the last point to brake for it just as it opens.
        float room = gapIn - StopShort - StoppingMetres(speed) - speed * 0.02f;
        if (room <= 0) {
            hold = false;
            continue;
        }
        // the speed v that brings the car to that point at the opening: v·(t + r) + v²/2b = distance
        // (reaching it a moment early costs less than slowing down all the way: the car only brakes
        // a little before it opens)
        float t = static_cast<float>(std::max(0.0, nextOpening + EnterMargin - EarlyBrakeSeconds)) +
                  ResponseSeconds;
        float reach = gapIn - StopShort;
        float b = BrakingDeceleration;
        float target = b * (-t + std::sqrt(t * t + 2 * reach / b));
        if (speed > target + 0.3f)
            hold = false;
    }
    return hold;
}

bool AutoplayDriver::WantsHold() {
    if (!racing_)
        return false;
    double now = engine_.GetTime().GameTime();
    if (strategy_ == Strategy::Idle || strategy_ == Strategy::None)
        return false;
    if (repressAt_ >= 0) {
        if (now < repressAt_)
            return false;  // finger lifted while the car is put back
        repressAt_ = -1;
    }
    if (strategy_ == Strategy::Reckless)
        return true;

    Gameplay::PlayerControl* player = Player();
    if (!player || !player->tracker || !player->vehicleController)
        return true;
    float speed =
        player->vehicleController->CurrentSpeed() / platform::VehicleController::MphPerMetrePerSecond;
    return CarefulHold(now, speed, player->tracker->progressDistance);
}

void AutoplayDriver::GiveUpIfStuck(double now) {
    if (gaveUp_)
        return;
    const double running = now - raceStartedAt_;
    const char* reason = nullptr;
    if (running >= NoLevelSeconds && !LiveLevel())
        reason = "it has no level (see the level errors above)";
    else if (running >= StuckRaceSeconds)
        reason = "nobody has reached the finish";
    if (!reason)
        return;
    platform::log::Error("[autoplay] race {0} cannot finish: {1}; the run stops after {2:.0f} s of it",
                         current_.race, reason, running);
    gaveUp_ = true;
    SetHeld(false);
    engine_.RequestQuit();
}

void AutoplayDriver::SetHeld(bool held) {
    if (held == held_)
        return;
    platform::ui::UISystem& ui = engine_.UI();
    if (!held) {
        held_ = false;
        ui.InjectPointer({platform::ui::PointerInput::Kind::Up, DriverPointer, heldAt_.x, heldAt_.y});
        return;
    }
    // the finger goes down in the middle of the race screen's hold area, once it is on screen
    auto* input = FindOnScreen<UI::Elements::PlayerInputUIElement>(engine_);
    auto* area = input ? input->Object().GetComponentInChildren<platform::ui::HoldArea>() : nullptr;
    auto* rect = area ? area->Object().GetComponent<platform::ui::RectLayout>() : nullptr;
    std::optional<platform::Vector2> point = rect ? ui.ScreenPoint(*rect) : std::nullopt;
    if (!point)
        return;
    held_ = true;
    heldAt_ = *point;
    ui.InjectPointer({platform::ui::PointerInput::Kind::Down, DriverPointer, heldAt_.x, heldAt_.y});
}

void AutoplayDriver::PressMainButton(State state, double now) {
    GameEngine::UI::Elements::UIElement* button = nullptr;
    const char* name = "StartButton";
    if (state == State::Idle) {
        button = FindOnScreen<UI::Elements::Buttons::StartButton>(engine_);
    } else {
        name = "ReloadGameButton";
        button = FindOnScreen<UI::Elements::Buttons::ReloadGameButton>(engine_);
    }
    if (button && Press(engine_, *button))
        return;
    if (now - std::max(stateChangedAt_ + ButtonDelaySeconds, screenFreeAt_) < ButtonWaitSeconds)
        return;  // the screen is still coming up, or something covers the button for a moment
    platform::log::Error(
        "[autoplay] the screen of game state {0} shows no {1} to press ({2} after {3:.0f} s); the run stops",
        GameEngine::Gameplay::ToString(state), name, button ? "covered" : "not on screen", ButtonWaitSeconds);
    gaveUp_ = true;
    engine_.RequestQuit();
}

bool AutoplayDriver::CanBuy() const {
    if (!GameEngine::Gameplay::BaseInitManager::IsInited())
        return false;
    const auto* garage = SingletonManager::Get<Managers::GarageManager>();
    const auto* money = SingletonManager::Get<Managers::MoneyManager>();
    if (!garage || !money || money->playerData.money.Get() < garage->data.price)
        return false;
    for (const auto& car : garage->ShopData())
        if (!car->IsOpened().Get())
            return true;
    return false;
}

void AutoplayDriver::EndShopVisit(double now) {
    if (swipeMoves_ >= 0)
        engine_.UI().InjectPointer(
            {platform::ui::PointerInput::Kind::Cancel, ShopPointer, swipeTo_.x, swipeTo_.y});
    swipeMoves_ = -1;
    shopVisited_ = true;
    shopStep_ = ShopStep::Closed;
    shop_.Reset();
    stateChangedAt_ = now;  // the end screen is back: a fresh look before its button is pressed
}

bool AutoplayDriver::ShowPage(platform::ui::Pager& pager, int page) {
    platform::ui::UISystem& ui = engine_.UI();
    using Kind = platform::ui::PointerInput::Kind;
    if (swipeMoves_ >= 0) {
        if (swipeMoves_ < SwipeMoves) {
            ++swipeMoves_;
            const float k = static_cast<float>(swipeMoves_) / SwipeMoves;
            const platform::Vector2 at = swipeFrom_ + (swipeTo_ - swipeFrom_) * k;
            ui.InjectPointer({Kind::Move, ShopPointer, at.x, at.y});
        } else {
            swipeMoves_ = -1;
            ui.InjectPointer({Kind::Up, ShopPointer, swipeTo_.x, swipeTo_.y});
        }
        return false;
    }
    if (pager.IsSnapping() || pager.IsDragging())
        return false;
    if (pager.CurrentPage() == page || swipesTried_ >= MaxSwipes)
        return true;
    // toward a later page the finger moves from right to left
    const bool towardNext = page > pager.CurrentPage();
    const auto* rect = pager.Object().GetComponent<platform::ui::RectLayout>();
    const float from = towardNext ? SwipeFrom : 1 - SwipeFrom;
    std::optional<platform::Vector2> start = rect ? ui.ScreenPoint(*rect, {from, 0.5f}) : std::nullopt;
    std::optional<platform::Vector2> end = rect ? ui.ScreenPoint(*rect, {1 - from, 0.5f}) : std::nullopt;
    ++swipesTried_;
    if (!start || !end)
        return false;
    swipeFrom_ = *start;
    swipeTo_ = *end;
    swipeMoves_ = 0;
    ui.InjectPointer({Kind::Down, ShopPointer, swipeFrom_.x, swipeFrom_.y});
    return false;
}

bool AutoplayDriver::Shop(double now) {
    if (!shopping_ || shopVisited_)
        return false;
    if (now < shopNextAt_)
        return true;
    platform::ui::UISystem& ui = engine_.UI();
    UI::Windows::ShopWindow* shop = shop_.Get();
    platform::ui::Pager* pager = shop ? shop->paginator.Get() : nullptr;
    auto look = [&](ShopStep next) {
        shopStep_ = next;
        shopNextAt_ = now + ButtonDelaySeconds;
        swipesTried_ = 0;
    };
    switch (shopStep_) {
        case ShopStep::Closed: {
            if (!CanBuy()) {
                shopVisited_ = true;
                return false;
            }
            auto* button = FindOnScreen<UI::Elements::Buttons::ShopButton>(engine_);
            if (!button || !Press(engine_, *button)) {
                platform::log::Warning(
                    "[autoplay] the end screen shows no Garage button to press; no shopping");
                shopVisited_ = true;
                return false;
            }
            shopStep_ = ShopStep::Opening;
            shopOpenedAt_ = now;
            return true;
        }
        case ShopStep::Opening:
            shop = FindOnScreen<UI::Windows::ShopWindow>(engine_);
            if (shop) {
                shop_ = shop;
                pager = shop->paginator.Get();
                shopPage_ = pager ? std::min(pager->CurrentPage() + 1, pager->PageCount() - 1) : 0;
                look(ShopStep::ToPage);
            } else if (now - shopOpenedAt_ > ButtonWaitSeconds) {
                platform::log::Error(
                    "[autoplay] the garage has not opened {0:.0f} s after its button was pressed",
                    ButtonWaitSeconds);
                EndShopVisit(now);
            }
            return true;
        case ShopStep::ToPage:  // a look at the next page, when there is one
            if (!pager || ShowPage(*pager, shopPage_))
                look(ShopStep::Buying);
            return true;
        case ShopStep::Buying: {
            auto* rect = shop && shop->buyButton
                             ? shop->buyButton->Object().GetComponent<platform::ui::RectLayout>()
                             : nullptr;
            const auto* money = SingletonManager::Get<Managers::MoneyManager>();
            const int before = money ? money->playerData.money.Get() : 0;
            if (rect && ui.Tap(*rect, ShopPointer) && money && money->playerData.money.Get() < before)
                ++carsBought_;
            else
                platform::log::Warning("[autoplay] pressing the garage's buy button bought nothing");
            look(ShopStep::Picking);
            return true;
        }
        case ShopStep::Picking: {  // the car to drive: the one now current, the bought one
            const auto* garage = SingletonManager::Get<Managers::GarageManager>();
            const int current = garage ? garage->playerData.currentCarId.Get() : 0;
            const auto& elements =
                shop ? shop->Elements() : std::vector<platform::Handle<UI::Windows::ShopTableElement>>{};
            for (size_t i = 0; i < elements.size(); ++i) {
                UI::Windows::ShopTableElement* element = elements[i].Get();
                if (!element || !element->Data() || element->Data()->id != current)
                    continue;
                const int page = static_cast<int>(i) / UI::Windows::ShopWindow::CarsPerPage;
                if (pager && !ShowPage(*pager, page))
                    return true;
                if (auto* rect = element->Object().GetComponent<platform::ui::RectLayout>())
                    ui.Tap(*rect, ShopPointer);
                break;
            }
            look(ShopStep::Closing);
            return true;
        }
        case ShopStep::Closing: {
            platform::Transform* close = shop ? shop->GetTransform().Find(ShopCloseControl) : nullptr;
            auto* rect = close ? close->Object().GetComponent<platform::ui::RectLayout>() : nullptr;
            if (!rect || !ui.Tap(*rect, ShopPointer)) {
                platform::log::Error("[autoplay] the garage shows no {0} to close it with; the run stops",
                                     ShopCloseControl);
                gaveUp_ = true;
                engine_.RequestQuit();
            }
            EndShopVisit(now);
            return true;
        }
    }
    return false;
}

void AutoplayDriver::OnInput() {
    if (!Subscribe())
        return;
    Managers::GameManager* game = Game();
    if (!game)
        return;
    State state = game->gameState.Get();
    double now = engine_.GetTime().GameTime();

    if (strategy_ != Strategy::None && CloseInterstitial(now))
        return;
    if (strategy_ != Strategy::None && state != State::Start && state != State::None &&
        now - stateChangedAt_ >= ButtonDelaySeconds && !engine_.QuitRequested()) {
        if (reportPending_ && raceLimit_ > 0 && racesFinished_ >= raceLimit_) {
            // the last race's end screen has been seen, its interstitial closed: the run is over
            ReportFinishedRace();
            engine_.RequestQuit();
            return;
        }
        if ((state == State::GameOver || state == State::LevelPass) && Shop(now))
            return;
        PressMainButton(state, now);
        return;
    }
    if (racing_)
        GiveUpIfStuck(now);
    if (racing_ && strategy_ == Strategy::Careful) {
        // a level that stays for the next race keeps its obstacles, and what the driver saw of them;
        // once the level is gone (destroyed, and the next one failed to load) nothing of it is kept
        Level* live = LiveLevel();
        if (!live || obstaclesLevel_.Get() != live)
            LearnObstacles();
        WatchObstacles(now);
    }
    SetHeld(WantsHold());
}

}  // namespace holdrace
