// The autoplay driver: plays the way a person would, only through input, and reports each race.
//
// It presses the screens' buttons and holds the race screen's hold area with an injected finger, as a
// person would (it never calls the game's start operation, sets an input axis or the car's driving
// flag).
// It lives outside the game: it reads what a player sees (the game state, the obstacles ahead, the
// car moving) through the game's own objects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace platform {
class Engine;
class BoxCollider;
namespace ui {
class Pager;
}
}  // namespace platform
class BaseAgentControl;
class Level;
namespace Gameplay {
class PlayerControl;
}
class StopAreaCollider;
namespace GameEngine::Gameplay {
enum class State;
}
namespace Managers {
enum class UltimateAbilityState;
}
namespace UI::Windows {
class ShopWindow;
}

namespace holdrace {

enum class Strategy {
    Careful,   ///< holds, and times each obstacle by the openings it has seen: slows to meet the next
               ///< one, lets go to stop short of an obstacle it cannot pass, holds again when it can
    Reckless,  ///< holds from the start to the finish
    Idle,      ///< never touches the screen
    None,      ///< no driver: a person plays (the driver still reports races)
};

/// Parses "careful", "reckless", "idle"; anything else is None.
Strategy ParseStrategy(const std::string& name);

/// What one finished race looked like (one JSON line of the report).
struct RaceRecord {
    int race = 0;
    bool won = false;
    int levelIndex = 0;
    int progressLevel = 0;  ///< after the race
    int rivals = 0;         ///< rivals in this race
    int levelRivals = 0;    ///< the level's rival count when it was created
    double seconds = 0;     ///< game time from the start to the finish
    int playerResets = 0;
    int rivalResets = 0;
    int abilityActivations = 0;
    int money = 0;       ///< after the race
    std::string winner;  ///< "player" or the winning rival's nickname
    int carId = 0;       ///< the garage's current car: the one the player drove
    int adsShown = 0;    ///< interstitials shown on the race's end screen (0 or 1)
    /// The longest stretch any racing car spent held up on the road, s (LongestStuckSeconds).
    double stuckSeconds = 0;
    bool saved = true;  ///< the save file holds everything the game has stored, this race's result with it

    std::string ToJson() const;
};

class AutoplayDriver {
public:
    /// `raceLimit` 0 = no limit. `onRace` receives every finished race once its end screen is left.
    AutoplayDriver(platform::Engine& engine, Strategy strategy, int raceLimit,
                   std::function<void(const RaceRecord&)> onRace);
    ~AutoplayDriver();
    AutoplayDriver(const AutoplayDriver&) = delete;
    AutoplayDriver& operator=(const AutoplayDriver&) = delete;

    /// The shopping habit (off by default): on an end screen, once the balance reaches the garage price
    /// and some car is not owned yet, the driver opens the garage with the screen's Garage button, looks,
    /// swipes the pager to the next page, presses buy, swipes to the bought car and presses it, closes
    /// the garage and then presses the main button as it always does. One visit per end screen. Without
    /// it the driver never opens the garage and its timing is as before.
    void SetShopping(bool shopping) { shopping_ = shopping; }
    /// Cars bought in the garage this run.
    int CarsBought() const { return carsBought_; }

    /// Called by the engine right after input is polled: presses, releases, starts races.
    void OnInput();
    /// True while a race runs and its first second is over (steady racing, for the profile).
    bool SteadyRacing() const;
    int RacesFinished() const { return racesFinished_; }
    /// Reports a finished race whose end screen is still up (the run ends there); nothing otherwise.
    void ReportFinishedRace();
    /// True once the driver has stopped the run because a race could not finish (no level, or no
    /// finish for far longer than any race takes); the reason has been logged.
    bool GaveUp() const { return gaveUp_; }
    /// The obstacles of the live level the careful driver watches; none while the race has no level.
    int ObstaclesKnown() const { return static_cast<int>(obstacles_.size()); }

    // Listeners (public so the game's delegates can bind them).
    void OnStateChanged(GameEngine::Gameplay::State state);
    void OnAgentReset(BaseAgentControl& agent);
    void OnAbilityStateChanged(Managers::UltimateAbilityState state);

private:
    bool Subscribe();
    void Unsubscribe();
    bool WantsHold();
    void WatchObstacles(double now);
    bool CarefulHold(double now, float speed, float here);
    /// Puts the finger down on the race screen's hold area or lifts it. Held stays false while no hold
    /// area is on screen (the race screen is still coming up).
    void SetHeld(bool held);
    /// Presses the start button (Idle) or the continue / claim button (end screens); gives up the run
    /// when none has come up ButtonWaitSeconds after the look at the screen.
    void PressMainButton(GameEngine::Gameplay::State state, double now);
    void FinishRace(bool won);
    /// While an interstitial covers the screen: presses its close button once it works. True while one
    /// shows (the driver does nothing else then).
    bool CloseInterstitial(double now);
    std::string WinnerNickname() const;
    void LearnObstacles();
    void GiveUpIfStuck(double now);
    /// The player's car, found once in the scene's agents holder (it never leaves the scene).
    Gameplay::PlayerControl* Player();
    /// The visit to the garage of the end screen shown; true while it goes on (the screen's main button
    /// waits for it). Each call takes at most one step, the next one after a look at the screen.
    bool Shop(double now);
    /// The balance reaches the garage price and some car is not owned yet.
    bool CanBuy() const;
    /// Ends the visit: the end screen comes back into view and gets a fresh look.
    void EndShopVisit(double now);
    /// Swipes the garage's pager one page at a time toward `page`, one finger event a frame; true once
    /// it shows that page and stands still (or the swipes have not got it there).
    bool ShowPage(platform::ui::Pager& pager, int page);

    enum class ShopStep { Closed, Opening, ToPage, Buying, Picking, Closing };

    platform::Engine& engine_;
    Strategy strategy_;
    int raceLimit_;
    std::function<void(const RaceRecord&)> onRace_;
    bool subscribed_ = false;
    bool held_ = false;
    platform::Vector2 heldAt_;  // screen pixels where the finger is down
    bool racing_ = false;
    bool gaveUp_ = false;
    int racesFinished_ = 0;
    bool reportPending_ = false;  // the last finished race's line waits for its end screen to be left
    int adsAtFinish_ = 0;         // interstitials shown before that race's end screen
    double screenFreeAt_ = 0;     // game time an interstitial last covered the screen
    double stateChangedAt_ = 0;
    double raceStartedAt_ = 0;
    double repressAt_ = -1;  // after a hit: let go, then press again at this game time
    double lastPlayerHitAt_ = -10;
    std::vector<std::pair<platform::Handle<BaseAgentControl>, double>> lastHitAt_;  // one reset per hit
    RaceRecord current_;
    // An obstacle ahead and the timing the careful driver has seen of it. The marks belong to
    // `obstaclesLevel_`: once that level is gone they are dropped, and a race without a level has none.
    struct ObstacleMark {
        platform::Handle<StopAreaCollider> stopArea;
        float routeDistance = 0;   // along the player's circuit, metres
        bool seen = false;         // its state has been looked at
        bool open = false;         // the state last seen
        double watchedSince = 0;   // game time of the first look
        double changedAt = -1;     // game time the state last changed, -1 not seen
        double openSeconds = 0;    // the longest open spell seen in full, 0 none yet
        double closedSeconds = 0;  // the shortest closed spell seen in full, 0 none yet
        std::vector<platform::Handle<platform::BoxCollider>> parts;  // its moving, deadly parts
        bool inLane = false;                                         // a part is where the car would be, now
        double closedAt = -1;       // game time of the last report of the road blocked
        double laneEnteredAt = -1;  // game times the parts last came into and left the car's lane
        double laneLeftAt = -1;
        double lead = -1;       // shortest time seen from a report of blocked to the lane shut
        double lag = -1;        // shortest time seen from the lane clear to a report of clear
        bool seenLow = false;   // a part has been seen low over the road
        float reachBefore = 0;  // how far along the road they come then, before the obstacle
        float reachAfter = 0;   // and past it
    };
    std::vector<ObstacleMark> obstacles_;
    platform::Handle<Level> obstaclesLevel_;  // the level `obstacles_` belong to
    platform::Handle<Gameplay::PlayerControl> player_;
    double usualOpenSeconds_ = 0;  // the last spells seen of any obstacle
    double usualClosedSeconds_ = 0;
    // the garage visits
    bool shopping_ = false;
    bool shopVisited_ = false;  // the end screen shown has had its visit
    ShopStep shopStep_ = ShopStep::Closed;
    double shopNextAt_ = 0;    // game time of the next step
    double shopOpenedAt_ = 0;  // game time the Garage button was pressed
    int carsBought_ = 0;
    platform::Handle<UI::Windows::ShopWindow> shop_;
    int swipeMoves_ = -1;  // moves made by the swipe under way; -1 none
    int shopPage_ = 0;     // the page the driver swipes to first
    int swipesTried_ = 0;  // toward the page wanted now
    platform::Vector2 swipeFrom_, swipeTo_;
};

}  // namespace holdrace
