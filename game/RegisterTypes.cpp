// The game's types as content names them: every component, record and enum a template or data asset
// may use, with the fields content may set.
#include "RegisterTypes.h"

#include "AdSettingsHolder.h"
#include "BannerAds.h"
#include "BaseAgentControl.h"
#include "CameraController.h"
#include "Content/MountOnParent.h"
#include "Content/RoadBuilder.h"
#include "Content/ZoneCamerasPlacer.h"
#include "DeathCollider.h"
#include "EnemyControl.h"
#include "Game/Data/ShopElementData.h"
#include "GameAgentsHolder.h"
#include "GameEngine/Gameplay/State.h"
#include "GameEngine/UI/Effects/UIEffectDestroy.h"
#include "GameEngine/UI/Effects/UIEffectFade.h"
#include "GameEngine/UI/Effects/UIEffectVisibility.h"
#include "GameEngine/UI/Elements/BaseButton.h"
#include "GameEngine/UI/Elements/ButtonAnimation.h"
#include "GameEngine/UI/Elements/UIElement.h"
#include "GameEngine/UI/Extentions/UIFlip.h"
#include "GameEngine/UI/UIIndex.h"
#include "GameEngine/UI/UILayer.h"
#include "Gameplay/CompleteLevelCollider.h"
#include "Gameplay/PlayerControl.h"
#include "InitManager.h"
#include "Level.h"
#include "LevelGenerate.h"
#include "LookAtTarget.h"
#include "Managers/UltimateAbilityState.h"
#include "Obstacle.h"
#include "ParticleEmissionBySpeed.h"
#include "ParticleEmissionByUlta.h"
#include "PassArea.h"
#include "Route/CarAIControl.h"
#include "Route/WayPointCircuitChooser.h"
#include "Route/WaypointCircuit.h"
#include "Route/WaypointProgressTracker.h"
#include "SpawnTemplatePoint.h"
#include "StopAreaCollider.h"
#include "UI/Elements/Buttons/ReloadGameButton.h"
#include "UI/Elements/Buttons/RestartButton.h"
#include "UI/Elements/Buttons/ShopButton.h"
#include "UI/Elements/Buttons/StartButton.h"
#include "UI/Elements/ChangeNicknameUIElement.h"
#include "UI/Elements/CurrentLevelUIElement.h"
#include "UI/Elements/EarnedMoneyUIElement.h"
#include "UI/Elements/EndGameInfoUIElement.h"
#include "UI/Elements/HighscoreTextUIElement.h"
#include "UI/Elements/LeaderboardNicknameElement.h"
#include "UI/Elements/LeaderboardUIElement.h"
#include "UI/Elements/LevelPartUIElement.h"
#include "UI/Elements/LevelProgressUIElement.h"
#include "UI/Elements/MiniMapUIElement.h"
#include "UI/Elements/MoneyUIElement.h"
#include "UI/Elements/PlayerInputUIElement.h"
#include "UI/Elements/ProgressBarUIElement.h"
#include "UI/Elements/ScoreTextUIElement.h"
#include "UI/Elements/UltimateAbilityProgressUIElement.h"
#include "UI/Windows/GameOverWindow.h"
#include "UI/Windows/GameWindow.h"
#include "UI/Windows/LevelCompleteWindow.h"
#include "UI/Windows/ShopTableElement.h"
#include "UI/Windows/ShopWindow.h"
#include "UI/Windows/StartWindow.h"
#include "UI/Windows/WaitingEnemyWindow.h"
#include "VirtualCameraCollider.h"
#include "platform/registry.h"

namespace {

// Registers the global-namespace components and the FloatRange record. Each chain pairs content
// names with a C++ type and its members. The compiler checks the member pointers, so renaming a
// member breaks the build here, but it cannot check the quoted names: changing one of those
// changes the name content has to use.
void RegisterRootTypes(platform::TypeRegistry& types) {
    types.RegisterComponent<BaseAgentControl>("BaseAgentControl")
        .Field("carAiControl", &BaseAgentControl::carAiControl)
        .Field("tracker", &BaseAgentControl::tracker)
        .Field("rigidbody", &BaseAgentControl::rigidbody);

    types.RegisterComponent<CameraController>("CameraController")
        .Field("cameraTransform", &CameraController::cameraTransform)
        .Field("playerVirtualCamera", &CameraController::playerVirtualCamera)
        .Field("ultaVirtualCamera", &CameraController::ultaVirtualCamera);

    // Registered with a name and no fields: content can attach it but has nothing to set on it.
    // The same goes for InitManager and LevelGenerate below.
    types.RegisterComponent<DeathCollider>("DeathCollider");

    // Base names the parent class, so this chain lists just what EnemyControl adds; carAiControl,
    // tracker and rigidbody are registered once, on BaseAgentControl above. A field added to the
    // base class belongs in that earlier chain.
    types.RegisterComponent<EnemyControl>("EnemyControl")
        .Base<BaseAgentControl>()
        .Field("enemyIndex", &EnemyControl::enemyIndex)
        .Field("nickName", &EnemyControl::nickName)
        .Field("nicknameText", &EnemyControl::nicknameText);

    types.RegisterComponent<GameAgentsHolder>("GameAgentsHolder")
        .Field("playerControl", &GameAgentsHolder::playerControl)
        .Field("enemyControls", &GameAgentsHolder::enemyControls);

    types.RegisterComponent<InitManager>("InitManager");

    types.RegisterComponent<Level>("Level")
        .Field("index", &Level::index)
        .Field("enemyCount", &Level::enemyCount)
        .Field("moneyReward", &Level::moneyReward)
        .Field("playerSpawnPoint", &Level::playerSpawnPoint)
        .Field("enemySpawnPoints", &Level::enemySpawnPoints)
        .Field("waypointsHolder", &Level::waypointsHolder);

    types.RegisterComponent<LevelGenerate>("LevelGenerate");

    types.RegisterComponent<LookAtTarget>("LookAtTarget")
        .Field("lookAtCamera", &LookAtTarget::lookAtCamera)
        .Field("inverseZ", &LookAtTarget::inverseZ)
        .Field("target", &LookAtTarget::target);

    // Obstacle::OnCreated checks randomStartTime because content may hold a negative number or
    // NaN. canBePassed is left out of the chain: it starts false and PassArea sets it at run time.
    // StopDuration is a compile-time constant, so the length of the pause cannot be tuned from
    // content.
    types.RegisterComponent<Obstacle>("Obstacle").Field("randomStartTime", &Obstacle::randomStartTime);

    // A plain group of values rather than a component, registered ahead of
    // ParticleEmissionBySpeed, whose emission field has this type. Both members default to 0, and
    // a range left at 0 … 0 gives a particle count of 0 at any speed.
    types.RegisterRecord<FloatRange>("FloatRange")
        .Field("minimum", &FloatRange::minimum)
        .Field("maximum", &FloatRange::maximum);

    // With emission at 10 … 60 the count is speed ratio × 50 × 2, so 50 particles at half the
    // car's top speed; raising the minimum lowers the count. controller may stay empty, since
    // OnFrame then searches this object and those above it, but particles has no such fallback.
    types.RegisterComponent<ParticleEmissionBySpeed>("ParticleEmissionBySpeed")
        .Field("particles", &ParticleEmissionBySpeed::particles)
        .Field("controller", &ParticleEmissionBySpeed::controller)
        .Field("emission", &ParticleEmissionBySpeed::emission);

    // The effect is the one thing to set here. The rate while active is the constant
    // ActiveEmissionRate, so a different rate needs a code change.
    types.RegisterComponent<ParticleEmissionByUlta>("ParticleEmissionByUlta")
        .Field("particles", &ParticleEmissionByUlta::particles);

    // The link runs from the area to the obstacle, and Obstacle holds no reference back, so it has
    // to be set here. Left empty, PassArea::OnCreated reports it and this area leaves canBePassed
    // alone.
    types.RegisterComponent<PassArea>("PassArea").Field("obstacle", &PassArea::obstacle);

    types.RegisterComponent<SpawnTemplatePoint>("SpawnTemplatePoint")
        .Field("probability", &SpawnTemplatePoint::probability)
        .Field("templates", &SpawnTemplatePoint::templates)
        .Field("propBaseTemplate", &SpawnTemplatePoint::propBaseTemplate);

    types.RegisterComponent<StopAreaCollider>("StopAreaCollider")
        .Field("obstacle", &StopAreaCollider::obstacle);

    types.RegisterComponent<VirtualCameraCollider>("VirtualCameraCollider")
        .Field("virtualCamera", &VirtualCameraCollider::virtualCamera);
}

}  // namespace

namespace Content {
namespace {

// Lies in an unnamed namespace inside Content, so class names such as RoadBuilder need no prefix
// and the function cannot clash with one of the same name in another source file. RegisterTypes
// can still call it as Content::RegisterContentTypes, because members of an unnamed namespace are
// visible through the namespace around it. The named namespaces below follow the same pattern.
void RegisterContentTypes(platform::TypeRegistry& types) {
    types.RegisterComponent<MountOnParent>("MountOnParent").Field("parentName", &MountOnParent::parentName);

    types.RegisterComponent<RoadBuilder>("RoadBuilder")
        .Field("circuit", &RoadBuilder::circuit)
        .Field("roadWidth", &RoadBuilder::roadWidth)
        .Field("thickness", &RoadBuilder::thickness)
        .Field("sampleSpacing", &RoadBuilder::sampleSpacing)
        .Field("laneSpacing", &RoadBuilder::laneSpacing)
        .Field("barrierHeight", &RoadBuilder::barrierHeight)
        .Field("barrierWidth", &RoadBuilder::barrierWidth)
        .Field("bendAngle", &RoadBuilder::bendAngle)
        .Field("bendWindow", &RoadBuilder::bendWindow)
        .Field("bendMargin", &RoadBuilder::bendMargin)
        .Field("roadColor", &RoadBuilder::roadColor)
        .Field("edgeColor", &RoadBuilder::edgeColor)
        .Field("barrierColor", &RoadBuilder::barrierColor)
        .Field("barrierStripeColor", &RoadBuilder::barrierStripeColor);

    // sampleSpacing and roadWidth appear on RoadBuilder too, but each chain points at its own
    // class's member. A value set on one component does not carry over to the other, so content
    // that wants them equal has to set both.
    types.RegisterComponent<ZoneCamerasPlacer>("ZoneCamerasPlacer")
        .Field("maxZones", &ZoneCamerasPlacer::maxZones)
        .Field("sampleSpacing", &ZoneCamerasPlacer::sampleSpacing)
        .Field("turnWindow", &ZoneCamerasPlacer::turnWindow)
        .Field("minTurnRate", &ZoneCamerasPlacer::minTurnRate)
        .Field("minBendTurn", &ZoneCamerasPlacer::minBendTurn)
        .Field("routeClearance", &ZoneCamerasPlacer::routeClearance)
        .Field("maxZoneLength", &ZoneCamerasPlacer::maxZoneLength)
        .Field("roadWidth", &ZoneCamerasPlacer::roadWidth)
        .Field("zoneMargin", &ZoneCamerasPlacer::zoneMargin)
        .Field("zoneHeight", &ZoneCamerasPlacer::zoneHeight)
        .Field("cameraInset", &ZoneCamerasPlacer::cameraInset)
        .Field("cameraHeight", &ZoneCamerasPlacer::cameraHeight)
        .Field("cameraFieldOfView", &ZoneCamerasPlacer::cameraFieldOfView);
}

}  // namespace
}  // namespace Content

namespace Game::Data {
namespace {

// Holds the shop's data record apart from its UI classes, which are registered from namespace UI.
// A new value per entry needs a member on ShopElementData and a Field line here before content can
// set it.
void RegisterDataTypes(platform::TypeRegistry& types) {
    types.RegisterRecord<ShopElementData>("ShopElementData")
        .Field("id", &ShopElementData::id)
        .Field("name", &ShopElementData::name)
        .Field("price", &ShopElementData::price)
        .Field("carTemplate", &ShopElementData::carTemplate);
}

}  // namespace
}  // namespace Game::Data

namespace GameEngine::Gameplay {
namespace {

// Each Value line ties a name to an enumerator, not to a number, so reordering the enum leaves
// this mapping intact, while a new enumerator has no content name until a line is added.
void RegisterGameStateTypes(platform::TypeRegistry& types) {
    // The short name State goes to the game state. The State enums nested in UI classes are
    // registered further down under dotted names such as LevelPartUIElement.State, which keeps the
    // four apart.
    types.RegisterEnum<State>("State")
        .Value("None", State::None)
        .Value("Idle", State::Idle)
        .Value("Start", State::Start)
        .Value("GameOver", State::GameOver)
        .Value("LevelPass", State::LevelPass);
}

}  // namespace
}  // namespace GameEngine::Gameplay

namespace GameEngine::UI {
namespace {

// Registers the UI types that the game's windows and panels build on. They go by short class names
// without namespaces, so Elements::UIElement becomes UIElement; a new class therefore needs a
// content name that no other registration uses.
void RegisterUITypes(platform::TypeRegistry& types) {
    types.RegisterEnum<UILayer>("UILayer")
        .Value("Foreground", UILayer::Foreground)
        .Value("Background", UILayer::Background);
    types.RegisterEnum<UIIndex>("UIIndex").Value("Forward", UIIndex::Forward).Value("End", UIIndex::End);
    // Operation pairs a name with a member function, as Field does with a data member. Show and
    // Hide are registered here on the base type, and the windows and buttons that name UIElement
    // as a base do not list them again.
    types.RegisterComponent<Elements::UIElement>("UIElement")
        .Operation("Show", &Elements::UIElement::Show)
        .Operation("Hide", &Elements::UIElement::Hide);
    types.RegisterComponent<Effects::BaseUIEffect>("BaseUIEffect");
    types.RegisterComponent<Effects::UIEffectDestroy>("UIEffectDestroy").Base<Effects::BaseUIEffect>();
    types.RegisterComponent<Effects::UIEffectVisibility>("UIEffectVisibility").Base<Effects::BaseUIEffect>();
    // The content name keeps the member's leading underscore. Taking the member's address also
    // needs access to it, so making _speed private would stop this chain from compiling unless
    // access is granted.
    types.RegisterComponent<Effects::UIEffectFade>("UIEffectFade")
        .Base<Effects::BaseUIEffect>()
        .Field("_speed", &Effects::UIEffectFade::_speed);
    types.RegisterComponent<Elements::BaseButton>("BaseButton")
        .Field("mainContainer", &Elements::BaseButton::mainContainer)
        .Field("foreground", &Elements::BaseButton::foreground)
        .Field("background", &Elements::BaseButton::background)
        .Field("background2", &Elements::BaseButton::background2);
    types.RegisterComponent<Elements::ButtonAnimation>("ButtonAnimation");
    // The base is the platform's MeshModifier rather than a game class. Both field names repeat
    // the member names letter for letter, prefix included, and content has to spell them the same
    // way.
    types.RegisterComponent<Extentions::UIFlip>("UIFlip")
        .Base<platform::ui::MeshModifier>()
        .Field("m_Horizontal", &Extentions::UIFlip::m_Horizontal)
        .Field("m_Veritical", &Extentions::UIFlip::m_Veritical);
}

}  // namespace
}  // namespace GameEngine::UI

namespace Gameplay {
namespace {

void RegisterGameplayTypes(platform::TypeRegistry& types) {
    types.RegisterComponent<CompleteLevelCollider>("CompleteLevelCollider");

    // PlayerControl builds on the BaseAgentControl of the global namespace, which
    // RegisterRootTypes registers earlier. As with EnemyControl, the chain lists just the fields
    // added to that base.
    types.RegisterComponent<PlayerControl>("PlayerControl")
        .Base<BaseAgentControl>()
        .Field("vehicleController", &PlayerControl::vehicleController)
        .Field("currentCarObject", &PlayerControl::currentCarObject);
}

}  // namespace
}  // namespace Gameplay

namespace Managers {
namespace {

// ParticleEmissionByUlta::OnUltaStateChanged receives these phases and compares against Activated
// alone, so a phase added to the enum and to this chain gives that effect a rate of 0 with no
// further change.
void RegisterManagerTypes(platform::TypeRegistry& types) {
    types.RegisterEnum<UltimateAbilityState>("UltimateAbilityState")
        .Value("Filling", UltimateAbilityState::Filling)
        .Value("WaitingActivation", UltimateAbilityState::WaitingActivation)
        .Value("Activated", UltimateAbilityState::Activated);
}

}  // namespace
}  // namespace Managers

namespace Route {
namespace {

// Places enums and records ahead of the component chains they accompany: BrakeCondition before
// CarAIControl, WaypointList before WaypointCircuit, ProgressStyle before WaypointProgressTracker.
// A new enum or record for one of these components fits the same order.
void RegisterRouteTypes(platform::TypeRegistry& types) {
    types.RegisterEnum<BrakeCondition>("BrakeCondition")
        .Value("NeverBrake", BrakeCondition::NeverBrake)
        .Value("TargetDirectionDifference", BrakeCondition::TargetDirectionDifference)
        .Value("TargetDistance", BrakeCondition::TargetDistance);

    types.RegisterComponent<CarAIControl>("CarAIControl")
        .Field("driving", &CarAIControl::driving)
        .Field("m_CautiousSpeedFactor", &CarAIControl::m_CautiousSpeedFactor)
        .Field("m_CautiousMaxAngle", &CarAIControl::m_CautiousMaxAngle)
        .Field("m_CautiousMaxDistance", &CarAIControl::m_CautiousMaxDistance)
        .Field("m_CautiousAngularVelocityFactor", &CarAIControl::m_CautiousAngularVelocityFactor)
        .Field("m_SteerSensitivity", &CarAIControl::m_SteerSensitivity)
        .Field("m_AccelSensitivity", &CarAIControl::m_AccelSensitivity)
        .Field("m_BrakeSensitivity", &CarAIControl::m_BrakeSensitivity)
        .Field("m_LateralWanderDistance", &CarAIControl::m_LateralWanderDistance)
        .Field("m_LateralWanderSpeed", &CarAIControl::m_LateralWanderSpeed)
        .Field("m_AccelWanderAmount", &CarAIControl::m_AccelWanderAmount)
        .Field("m_AccelWanderSpeed", &CarAIControl::m_AccelWanderSpeed)
        .Field("m_BrakeCondition", &CarAIControl::m_BrakeCondition)
        .Field("m_Target", &CarAIControl::m_Target)
        .Field("m_StopWhenTargetReached", &CarAIControl::m_StopWhenTargetReached)
        .Field("m_ReachTargetThreshold", &CarAIControl::m_ReachTargetThreshold);

    // Spelled with a capital P, unlike WaypointCircuit below; the content name follows the class.
    // waypointTag is a separate member on each of the two, so changing a tag means looking at both
    // components.
    types.RegisterComponent<WayPointCircuitChooser>("WayPointCircuitChooser")
        .Field("tracker", &WayPointCircuitChooser::tracker)
        .Field("level", &WayPointCircuitChooser::level)
        .Field("waypointTag", &WayPointCircuitChooser::waypointTag);

    types.RegisterRecord<WaypointList>("WaypointList").Field("items", &WaypointList::items);

    types.RegisterComponent<WaypointCircuit>("WaypointCircuit")
        .Field("waypointTag", &WaypointCircuit::waypointTag)
        .Field("waypointList", &WaypointCircuit::waypointList)
        .Field("smoothRoute", &WaypointCircuit::smoothRoute);

    types.RegisterEnum<ProgressStyle>("ProgressStyle")
        .Value("SmoothAlongRoute", ProgressStyle::SmoothAlongRoute)
        .Value("PointToPoint", ProgressStyle::PointToPoint);

    types.RegisterComponent<WaypointProgressTracker>("WaypointProgressTracker")
        .Field("circuit", &WaypointProgressTracker::circuit)
        .Field("lookAheadForTargetOffset", &WaypointProgressTracker::lookAheadForTargetOffset)
        .Field("lookAheadForTargetFactor", &WaypointProgressTracker::lookAheadForTargetFactor)
        .Field("lookAheadForSpeedOffset", &WaypointProgressTracker::lookAheadForSpeedOffset)
        .Field("lookAheadForSpeedFactor", &WaypointProgressTracker::lookAheadForSpeedFactor)
        .Field("progressStyle", &WaypointProgressTracker::progressStyle)
        .Field("pointToPointThreshold", &WaypointProgressTracker::pointToPointThreshold)
        .Field("target", &WaypointProgressTracker::target)
        .Field("progressDistance", &WaypointProgressTracker::progressDistance);
}

}  // namespace
}  // namespace Route

namespace UI {
namespace {

// The game's windows and the buttons that drive the game from them.
void RegisterScreenTypes(platform::TypeRegistry& types) {
    using GameEngine::UI::Elements::UIElement;
    using GameEngine::UI::Elements::UIWindow;
    // Three levels are registered: UIElement brings Show and Hide, UIWindow adds nothing of its
    // own, and the windows below name UIWindow as their base. A new window should do the same,
    // since naming UIElement directly would leave out the middle level.
    types.RegisterComponent<UIWindow>("UIWindow").Base<UIElement>();
    types.RegisterComponent<Windows::StartWindow>("StartWindow")
        .Base<UIWindow>()
        .Field("saveWarning", &Windows::StartWindow::saveWarning)
        .Operation("OpenShop", &Windows::StartWindow::OpenShop);
    // This window and the three after it add no fields or operations, so content can place them by
    // name but has nothing of their own to set.
    types.RegisterComponent<Windows::GameWindow>("GameWindow").Base<UIWindow>();
    types.RegisterComponent<Windows::GameOverWindow>("GameOverWindow").Base<UIWindow>();
    types.RegisterComponent<Windows::LevelCompleteWindow>("LevelCompleteWindow").Base<UIWindow>();
    types.RegisterComponent<Windows::WaitingEnemyWindow>("WaitingEnemyWindow").Base<UIWindow>();
    types.RegisterComponent<Windows::ShopWindow>("ShopWindow")
        .Base<UIWindow>()
        .Field("objectPreviewPlace", &Windows::ShopWindow::objectPreviewPlace)
        .Field("paginator", &Windows::ShopWindow::paginator)
        .Field("elementTemplate", &Windows::ShopWindow::elementTemplate)
        .Field("pageTemplate", &Windows::ShopWindow::pageTemplate)
        .Field("priceText", &Windows::ShopWindow::priceText)
        .Field("buyButton", &Windows::ShopWindow::buyButton)
        .Field("shopWindow", &Windows::ShopWindow::shopWindow)
        .Operation("OnBuyButtonClick", &Windows::ShopWindow::OnBuyButtonClick);

    using namespace Elements::Buttons;
    // The using-directive above brings in the Buttons namespace, which is why these classes need
    // no prefix while the windows carry Windows::. All four buttons register an operation called
    // OnClick; the names do not collide, because each belongs to its own type's chain.
    types.RegisterComponent<StartButton>("StartButton")
        .Base<UIElement>()
        .Operation("OnClick", &StartButton::OnClick);
    types.RegisterComponent<ReloadGameButton>("ReloadGameButton")
        .Base<UIElement>()
        .Field("buttonText", &ReloadGameButton::buttonText)
        .Operation("OnClick", &ReloadGameButton::OnClick);
    types.RegisterComponent<RestartButton>("RestartButton")
        .Base<UIElement>()
        .Operation("OnClick", &RestartButton::OnClick);
    types.RegisterComponent<ShopButton>("ShopButton")
        .Base<UIElement>()
        .Field("buttonText", &ShopButton::buttonText)
        .Operation("OnClick", &ShopButton::OnClick);
}

// The garage shop's own parts: the table element of one car.
void RegisterShopTypes(platform::TypeRegistry& types) {
    // Unlike the buttons, this element is registered without UIElement as its base, so its chain
    // brings in neither Show nor Hide; OnClick is the one operation listed for it.
    types.RegisterComponent<Windows::ShopTableElement>("ShopTableElement")
        .Field("openedBkg", &Windows::ShopTableElement::openedBkg)
        .Field("closedBkg", &Windows::ShopTableElement::closedBkg)
        .Field("blackMaterial", &Windows::ShopTableElement::blackMaterial)
        .Field("shopDataName", &Windows::ShopTableElement::shopDataName)
        .Operation("OnClick", &Windows::ShopTableElement::OnClick);
}

}  // namespace
}  // namespace UI
namespace {

// The in-race HUD and the money displays.
void RegisterHudTypes(platform::TypeRegistry& types) {
    using namespace UI::Elements;
    // The HUD classes lie in UI::Elements while this function sits in an unnamed namespace at
    // global scope, so it relies on the using-directive above to name them without a prefix. None
    // of the chains in this group names a base.
    types.RegisterComponent<CurrentLevelUIElement>("CurrentLevelUIElement")
        .Field("levelText", &CurrentLevelUIElement::levelText);
    types.RegisterComponent<EarnedMoneyUIElement>("EarnedMoneyUIElement")
        .Field("text", &EarnedMoneyUIElement::text);
    types.RegisterComponent<HighscoreTextUIElement>("HighscoreTextUIElement");
    types.RegisterComponent<MiniMapUIElement>("MiniMapUIElement")
        .Field("playerProgress", &MiniMapUIElement::playerProgress)
        .Field("enemyProgress", &MiniMapUIElement::enemyProgress);
    types.RegisterComponent<MoneyUIElement>("MoneyUIElement").Field("text", &MoneyUIElement::text);
    types.RegisterComponent<PlayerInputUIElement>("PlayerInputUIElement");
    types.RegisterComponent<ProgressBarUIElement>("ProgressBarUIElement")
        .Field("currentLevelText", &ProgressBarUIElement::currentLevelText)
        .Field("nextLevelText", &ProgressBarUIElement::nextLevelText)
        .Field("progressImage", &ProgressBarUIElement::progressImage);
    types.RegisterComponent<ScoreTextUIElement>("ScoreTextUIElement");
    types.RegisterComponent<UltimateAbilityProgressUIElement>("UltimateAbilityProgressUIElement")
        .Field("fillingColor", &UltimateAbilityProgressUIElement::fillingColor)
        .Field("activatedColor", &UltimateAbilityProgressUIElement::activatedColor)
        .Field("progress", &UltimateAbilityProgressUIElement::progress);
}

}  // namespace
namespace UI::Elements {
namespace {

// Types nested in a class, here three State enums and one Params record, are named by their owner,
// a dot and their own name: LeaderboardUIElement::State in C++ is LeaderboardUIElement.State in
// content. A new nested type needs the same form to stay distinct from the game's plain State.
void RegisterPanelTypes(platform::TypeRegistry& types) {
    using GameEngine::UI::Elements::UIElement;

    types.RegisterEnum<LevelPartUIElement::State>("LevelPartUIElement.State")
        .Value("Empty", LevelPartUIElement::State::Empty)
        .Value("Filled", LevelPartUIElement::State::Filled)
        .Value("Filling", LevelPartUIElement::State::Filling);
    types.RegisterComponent<LevelPartUIElement>("LevelPartUIElement")
        .Field("emptyColor", &LevelPartUIElement::emptyColor)
        .Field("fillColor", &LevelPartUIElement::fillColor)
        .Field("fill", &LevelPartUIElement::fill);

    // Has the same two names as LeaderboardUIElement.State further down, but the enums are
    // separate: adding a result to one leaves the other unchanged.
    types.RegisterEnum<LevelProgressUIElement::State>("LevelProgressUIElement.State")
        .Value("Fail", LevelProgressUIElement::State::Fail)
        .Value("Complete", LevelProgressUIElement::State::Complete);
    types.RegisterComponent<LevelProgressUIElement>("LevelProgressUIElement")
        .Base<UIElement>()
        .Field("currentLevelText", &LevelProgressUIElement::currentLevelText)
        .Field("nextLevelText", &LevelProgressUIElement::nextLevelText)
        .Field("partTemplate", &LevelProgressUIElement::partTemplate)
        .Field("list", &LevelProgressUIElement::list);

    types.RegisterComponent<LeaderboardNicknameElement>("LeaderboardNicknameElement")
        .Field("icon", &LeaderboardNicknameElement::icon)
        .Field("placeText", &LeaderboardNicknameElement::placeText)
        .Field("nicknameText", &LeaderboardNicknameElement::nicknameText)
        .Field("background", &LeaderboardNicknameElement::background)
        .Field("firstPlaceIcon", &LeaderboardNicknameElement::firstPlaceIcon)
        .Field("lastPlaceIcon", &LeaderboardNicknameElement::lastPlaceIcon);

    types.RegisterEnum<LeaderboardUIElement::State>("LeaderboardUIElement.State")
        .Value("Fail", LeaderboardUIElement::State::Fail)
        .Value("Complete", LeaderboardUIElement::State::Complete);
    types.RegisterComponent<LeaderboardUIElement>("LeaderboardUIElement")
        .Base<UIElement>()
        .Field("elements", &LeaderboardUIElement::elements);

    types.RegisterComponent<ChangeNicknameUIElement>("ChangeNicknameUIElement")
        .Base<UIElement>()
        .Field("inputField", &ChangeNicknameUIElement::inputField)
        .Field("placeHolder", &ChangeNicknameUIElement::placeHolder)
        .Operation("ChangeNickName", &ChangeNicknameUIElement::ChangeNickName);

    // Registered ahead of the component that owns it. A further colour for this group needs a
    // member in Params and a Field line here, not on the component.
    types.RegisterRecord<EndGameInfoUIElement::Params>("EndGameInfoUIElement.Params")
        .Field("inProgressColor", &EndGameInfoUIElement::Params::inProgressColor)
        .Field("completeLevelColor", &EndGameInfoUIElement::Params::completeLevelColor);
    types.RegisterComponent<EndGameInfoUIElement>("EndGameInfoUIElement")
        .Base<UIElement>()
        .Field("levelText", &EndGameInfoUIElement::levelText)
        .Field("progressText", &EndGameInfoUIElement::progressText)
        .Field("scoreText", &EndGameInfoUIElement::scoreText)
        .Field("highscoreText", &EndGameInfoUIElement::highscoreText)
        .Field("param", &EndGameInfoUIElement::param);
}

}  // namespace
}  // namespace UI::Elements
namespace {

// The advertising behaviours of the scene (the ad and analytics managers are plain objects, not content).
void RegisterServiceTypes(platform::TypeRegistry& types) {
    // The ids come from content, so replacing one needs no edit here. BannerAds below has two id
    // fields of its own, and setting those does not change these.
    types.RegisterComponent<AdSettingsHolder>("AdSettingsHolder")
        .Field("androidAdUnitId", &AdSettingsHolder::androidAdUnitId)
        .Field("iosAdUnitId", &AdSettingsHolder::iosAdUnitId);

    types.RegisterComponent<BannerAds>("BannerAds")
        .Field("idApp", &BannerAds::idApp)
        .Field("idBanner", &BannerAds::idBanner);
}

}  // namespace

// The entry point for the groups above, which are hidden in unnamed namespaces: a new group has no
// effect until it is called from this list. The calls fill the one registry passed in, and their
// order puts the game's base types ahead of the groups that derive from them.
void RegisterTypes(platform::TypeRegistry& types) {
    // Comes first because PlayerControl, registered five calls later, names BaseAgentControl from
    // this group as its base.
    RegisterRootTypes(types);
    Content::RegisterContentTypes(types);
    Game::Data::RegisterDataTypes(types);
    GameEngine::Gameplay::RegisterGameStateTypes(types);
    // Has to stay ahead of the screen and panel groups if bases are to be registered first, since
    // their types name UIElement from this group.
    GameEngine::UI::RegisterUITypes(types);
    Gameplay::RegisterGameplayTypes(types);
    Managers::RegisterManagerTypes(types);
    Route::RegisterRouteTypes(types);
    UI::RegisterScreenTypes(types);
    UI::RegisterShopTypes(types);
    // Called without a prefix because RegisterHudTypes, like the root and service groups, lies in
    // an unnamed namespace at global scope.
    RegisterHudTypes(types);
    UI::Elements::RegisterPanelTypes(types);
    RegisterServiceTypes(types);
}
