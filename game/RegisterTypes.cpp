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
#include "VirtualCameraCollider.h"
#include "platform/registry.h"

namespace {

void RegisterRootTypes(platform::TypeRegistry& types) {
    types.RegisterComponent<BaseAgentControl>("BaseAgentControl")
        .Field("carAiControl", &BaseAgentControl::carAiControl)
        .Field("tracker", &BaseAgentControl::tracker)
        .Field("rigidbody", &BaseAgentControl::rigidbody);

    types.RegisterComponent<CameraController>("CameraController")
        .Field("cameraTransform", &CameraController::cameraTransform)
        .Field("playerVirtualCamera", &CameraController::playerVirtualCamera)
        .Field("ultaVirtualCamera", &CameraController::ultaVirtualCamera);

    types.RegisterComponent<DeathCollider>("DeathCollider");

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

    types.RegisterComponent<Obstacle>("Obstacle").Field("randomStartTime", &Obstacle::randomStartTime);

    types.RegisterRecord<FloatRange>("FloatRange")
        .Field("minimum", &FloatRange::minimum)
        .Field("maximum", &FloatRange::maximum);

    types.RegisterComponent<ParticleEmissionBySpeed>("ParticleEmissionBySpeed")
        .Field("particles", &ParticleEmissionBySpeed::particles)
        .Field("controller", &ParticleEmissionBySpeed::controller)
        .Field("emission", &ParticleEmissionBySpeed::emission);

    types.RegisterComponent<ParticleEmissionByUlta>("ParticleEmissionByUlta")
        .Field("particles", &ParticleEmissionByUlta::particles);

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

void RegisterGameStateTypes(platform::TypeRegistry& types) {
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

void RegisterUITypes(platform::TypeRegistry& types) {
    types.RegisterEnum<UILayer>("UILayer")
        .Value("Foreground", UILayer::Foreground)
        .Value("Background", UILayer::Background);
    types.RegisterEnum<UIIndex>("UIIndex").Value("Forward", UIIndex::Forward).Value("End", UIIndex::End);
    types.RegisterComponent<Elements::UIElement>("UIElement")
        .Operation("Show", &Elements::UIElement::Show)
        .Operation("Hide", &Elements::UIElement::Hide);
    types.RegisterComponent<Effects::BaseUIEffect>("BaseUIEffect");
    types.RegisterComponent<Effects::UIEffectDestroy>("UIEffectDestroy").Base<Effects::BaseUIEffect>();
    types.RegisterComponent<Effects::UIEffectVisibility>("UIEffectVisibility").Base<Effects::BaseUIEffect>();
    types.RegisterComponent<Effects::UIEffectFade>("UIEffectFade")
        .Base<Effects::BaseUIEffect>()
        .Field("_speed", &Effects::UIEffectFade::_speed);
    types.RegisterComponent<Elements::BaseButton>("BaseButton")
        .Field("mainContainer", &Elements::BaseButton::mainContainer)
        .Field("foreground", &Elements::BaseButton::foreground)
        .Field("background", &Elements::BaseButton::background)
        .Field("background2", &Elements::BaseButton::background2);
    types.RegisterComponent<Elements::ButtonAnimation>("ButtonAnimation");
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

    types.RegisterComponent<PlayerControl>("PlayerControl")
        .Base<BaseAgentControl>()
        .Field("vehicleController", &PlayerControl::vehicleController)
        .Field("currentCarObject", &PlayerControl::currentCarObject);
}

}  // namespace
}  // namespace Gameplay

namespace Managers {
namespace {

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

namespace {

// The advertising behaviours of the scene (the ad and analytics managers are plain objects, not content).
void RegisterServiceTypes(platform::TypeRegistry& types) {
    types.RegisterComponent<AdSettingsHolder>("AdSettingsHolder")
        .Field("androidAdUnitId", &AdSettingsHolder::androidAdUnitId)
        .Field("iosAdUnitId", &AdSettingsHolder::iosAdUnitId);

    types.RegisterComponent<BannerAds>("BannerAds")
        .Field("idApp", &BannerAds::idApp)
        .Field("idBanner", &BannerAds::idBanner);
}

}  // namespace

void RegisterTypes(platform::TypeRegistry& types) {
    RegisterRootTypes(types);
    Content::RegisterContentTypes(types);
    Game::Data::RegisterDataTypes(types);
    GameEngine::Gameplay::RegisterGameStateTypes(types);
    GameEngine::UI::RegisterUITypes(types);
    Gameplay::RegisterGameplayTypes(types);
    Managers::RegisterManagerTypes(types);
    Route::RegisterRouteTypes(types);
    RegisterServiceTypes(types);
}
