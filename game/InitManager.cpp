/*
 * Creates the game's singletons first and then lets the base class complete the registry; in the
 * other order it would be completed before they exist. Creating them needs their full types, which
 * the includes here supply.
 */
#include "InitManager.h"

#include "GameEngine/Gameplay/InGameTimersManager.h"
#include "MainThreadManager.h"
#include "Managers/AdsManager.h"
#include "Managers/AnalyticsManager.h"
#include "Managers/GameManager.h"
#include "Managers/GarageManager.h"
#include "Managers/InputManager.h"
#include "Managers/LevelManager.h"
#include "Managers/MoneyManager.h"
#include "Managers/NickNamesManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/ScoreManager.h"
#include "Managers/SkyBoxManager.h"
#include "Managers/UIManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "Managers/VibrationsManager.h"

void InitManager::InitSingletons() {
    CreateSingletons(CreationList{});
    BaseInitManager::InitSingletons();
}
