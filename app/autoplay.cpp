#include "autoplay.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "BaseAgentControl.h"
#include "EnemyControl.h"
#include "GameAgentsHolder.h"
#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Gameplay/CompleteLevelCollider.h"
#include "Gameplay/PlayerControl.h"
#include "Level.h"
#include "Managers/GameManager.h"
#include "Managers/LevelManager.h"
#include "Managers/MoneyManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "Obstacle.h"
#include "Route/WaypointCircuit.h"
#include "Route/WaypointProgressTracker.h"
#include "StopAreaCollider.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace holdrace {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;
using Managers::UltimateAbilityState;

namespace {

// How a person plays: a short look at the screen before pressing a button, a finger lifted and
// pressed again after the car was put back.
constexpr double ButtonDelaySeconds = 0.6;
constexpr double RepressAfterHitSeconds = 1.15;
// The careful driver lets go when a closed obstacle is this close ahead, taking the car's braking
// into account, and keeps going when it is already too close to stop short of it.
constexpr float BrakingDeceleration = 7.0f;  // m/s², a cautious figure for the cars' brakes
constexpr float ReleaseMargin = 14.0f;       // metres before the obstacle the car should come to rest
constexpr float CommittedDistance = 6.0f;    // closer than this, going on is safer than stopping
constexpr double HitDedupSeconds = 1.0;      // one reset per hit (the reset takes a second)

const char* JumpAxis = "Jump";
const char* DriverSource = "autoplay";

Managers::GameManager* Game() {
    if (!GameEngine::Gameplay::BaseInitManager::IsInited()) return nullptr;
    return SingletonManager::Get<Managers::GameManager>();
}

Level* LiveLevel() {
    if (!GameEngine::Gameplay::BaseInitManager::IsInited()) return nullptr;
    auto* levels = SingletonManager::Get<Managers::LevelManager>();
    return levels ? levels->CurrentLevel.Get().Get() : nullptr;
}

Gameplay::PlayerControl* Player() {
    // The player's car never leaves the scene, so one look is enough.
    static platform::Handle<Gameplay::PlayerControl> player;
    if (player) return player.Get();
    auto* engine = platform::Engine::Current();
    if (!engine) return nullptr;
    auto* holder = engine->GetScene().FindObjectOfType<GameAgentsHolder>();
    if (holder) player = holder->playerControl;
    return player.Get();
}

}  // namespace

Strategy ParseStrategy(const std::string& name) {
    if (name == "careful") return Strategy::Careful;
    if (name == "reckless") return Strategy::Reckless;
    if (name == "idle") return Strategy::Idle;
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
    return j.dump();
}

AutoplayDriver::AutoplayDriver(platform::Engine& engine, Strategy strategy, int raceLimit,
                               std::function<void(const RaceRecord&)> onRace)
    : engine_(engine), strategy_(strategy), raceLimit_(raceLimit), onRace_(std::move(onRace)) {
    lastHitAt_.reserve(8);
    obstacles_.reserve(16);
}

AutoplayDriver::~AutoplayDriver() { Unsubscribe(); }

bool AutoplayDriver::Subscribe() {
    if (subscribed_) return true;
    Managers::GameManager* game = Game();
    auto* ability = game ? SingletonManager::Get<Managers::UltimateAbilityManager>() : nullptr;
    if (!game || !ability) return false;
    game->gameState.AddListener(this, &AutoplayDriver::OnStateChanged);
    game->OnAgentReset.Add({this, &AutoplayDriver::OnAgentReset});
    ability->pd.currentState.AddListener(this, &AutoplayDriver::OnAbilityStateChanged);
    subscribed_ = true;
    OnStateChanged(game->gameState.Get());
    return true;
}

void AutoplayDriver::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    Managers::GameManager* game = Game();
    if (!game) return;
    game->gameState.RemoveListener(this, &AutoplayDriver::OnStateChanged);
    game->OnAgentReset.Remove({this, &AutoplayDriver::OnAgentReset});
    if (auto* ability = SingletonManager::Get<Managers::UltimateAbilityManager>())
        ability->pd.currentState.RemoveListener(this, &AutoplayDriver::OnAbilityStateChanged);
}

void AutoplayDriver::OnStateChanged(State state) {
    double now = engine_.GetTime().GameTime();
    stateChangedAt_ = now;
    if (state == State::Start) {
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
        obstaclesLevel_ = nullptr;  // learn the new level's obstacles on the first look
    } else if (racing_ && (state == State::LevelPass || state == State::GameOver)) {
        FinishRace(state == State::LevelPass);
    }
}

void AutoplayDriver::OnAgentReset(BaseAgentControl& agent) {
    if (!racing_) return;
    double now = engine_.GetTime().GameTime();
    for (auto& [who, at] : lastHitAt_) {
        if (who != &agent) continue;
        if (now - at < HitDedupSeconds) return;  // the same hit, seen by another collider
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
    if (racing_ && state == UltimateAbilityState::Activated) ++current_.abilityActivations;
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
    if (auto* money = SingletonManager::Get<Managers::MoneyManager>()) current_.money = money->playerData.money.Get();
    current_.winner = won ? "player" : WinnerNickname();
    ++racesFinished_;
    if (onRace_) onRace_(current_);
    if (raceLimit_ > 0 && racesFinished_ >= raceLimit_) engine_.RequestQuit();
}

std::string AutoplayDriver::WinnerNickname() const {
    // The rival that crossed the finish is the one standing nearest to it now.
    auto* finish = engine_.GetScene().FindObjectOfType<Gameplay::CompleteLevelCollider>();
    auto* holder = engine_.GetScene().FindObjectOfType<GameAgentsHolder>();
    if (!holder) return "rival";
    platform::Vector3 line = finish ? finish->GetTransform().Position() : platform::Vector3{};
    float best = std::numeric_limits<float>::max();
    std::string name = "rival";
    for (const auto& rival : holder->enemyControls) {
        EnemyControl* e = rival.Get();
        if (!e || !e->Object().ActiveInHierarchy()) continue;
        float d = platform::Vector3::Distance(e->GetTransform().Position(), line);
        if (!finish) d = -e->TrackProgressNormalized();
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
    if (!level || !player || !player->tracker) return;
    Route::WaypointCircuit* circuit = player->tracker->circuit.Get();
    if (!circuit || circuit->Length <= 0) return;
    // Where each stop area's obstacle lies along the player's route, by the nearest route sample.
    for (StopAreaCollider* area : engine_.GetScene().FindObjectsOfType<StopAreaCollider>()) {
        Obstacle* obstacle = area->obstacle.Get();
        if (!obstacle || !area->Object().GetTransform().IsChildOf(level->GetTransform())) continue;
        platform::Vector3 at = obstacle->GetTransform().Position();
        float bestDistance = 0, bestSq = std::numeric_limits<float>::max();
        for (float d = 0; d < circuit->Length; d += 1.0f) {
            platform::Vector3 p = circuit->GetRoutePosition(d);
            float sq = (p - at).SqrMagnitude();
            if (sq < bestSq) {
                bestSq = sq;
                bestDistance = d;
            }
        }
        obstacles_.push_back({area, bestDistance});
    }
}

bool AutoplayDriver::WantsHold() {
    if (!racing_) return false;
    double now = engine_.GetTime().GameTime();
    if (strategy_ == Strategy::Idle || strategy_ == Strategy::None) return false;
    if (repressAt_ >= 0) {
        if (now < repressAt_) return false;  // finger lifted while the car is put back
        repressAt_ = -1;
    }
    if (strategy_ == Strategy::Reckless) return true;

    Gameplay::PlayerControl* player = Player();
    if (!player || !player->tracker || !player->vehicleController) return true;
    if (obstaclesLevel_ != LiveLevel()) LearnObstacles();
    Route::WaypointCircuit* circuit = player->tracker->circuit.Get();
    if (!circuit || circuit->Length <= 0) return true;

    float speed = player->vehicleController->CurrentSpeed() / 2.2369363f;  // m/s
    float lookahead = speed * speed / (2.0f * BrakingDeceleration) + ReleaseMargin;
    float here = std::fmod(player->tracker->progressDistance, circuit->Length);
    for (const ObstacleMark& mark : obstacles_) {
        auto* area = static_cast<const StopAreaCollider*>(mark.stopArea);
        Obstacle* obstacle = area->obstacle.Get();
        if (!obstacle || obstacle->canBePassed.Get()) continue;
        float ahead = mark.routeDistance - here;
        if (ahead < -circuit->Length / 2) ahead += circuit->Length;
        if (ahead > CommittedDistance && ahead < lookahead) return false;
    }
    return true;
}

void AutoplayDriver::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    engine_.GetInput().SetAxisSource(JumpAxis, DriverSource, held ? 1.0f : 0.0f);
}

void AutoplayDriver::OnInput() {
    if (!Subscribe()) return;
    Managers::GameManager* game = Game();
    if (!game) return;
    State state = game->gameState.Get();
    double now = engine_.GetTime().GameTime();

    if (strategy_ != Strategy::None && state != State::Start && state != State::None &&
        now - stateChangedAt_ >= ButtonDelaySeconds && !engine_.QuitRequested()) {
        // the start, continue and restart buttons
        if (state == State::GameOver) game->GameOver();
        game->StartGame();
        return;
    }
    SetHeld(WantsHold());
}

}  // namespace holdrace
