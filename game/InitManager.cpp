#include "InitManager.h"

#include "GameEngine/Gameplay/InGameTimersManager.h"
#include "MainThreadManager.h"
#include "Managers/GameManager.h"
#include "Managers/GarageManager.h"
#include "Managers/InputManager.h"
#include "Managers/LevelManager.h"
#include "Managers/MoneyManager.h"
#include "Managers/NickNamesManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/ScoreManager.h"
#include "Managers/SkyBoxManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "Managers/VibrationsManager.h"

void InitManager::InitSingletons() {
    CreateSingleton<Managers::GameManager>();
    CreateSingleton<GameEngine::Gameplay::InGameTimersManager>();
    CreateSingleton<MainThreadManager>();
    CreateSingleton<Managers::InputManager>();
    CreateSingleton<Managers::ScoreManager>();
    CreateSingleton<Managers::ProgressManager>();
    // UIManager comes here, as its class arrives.
    CreateSingleton<Managers::LevelManager>();
    CreateSingleton<Managers::UltimateAbilityManager>();
    CreateSingleton<Managers::NickNamesManager>();
    CreateSingleton<Managers::SkyBoxManager>();
    CreateSingleton<Managers::VibrationsManager>();
    CreateSingleton<Managers::GarageManager>();
    CreateSingleton<Managers::MoneyManager>();
    // AnalyticsManager and AdsManager come here, in this order, as their classes arrive.
    BaseInitManager::InitSingletons();
}
