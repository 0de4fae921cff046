/*
 * Builds the rival name list at init, draws random entries from it and saves the player's own
 * nickname.
 */
#include "Managers/NickNamesManager.h"

#include "GameEngine/Extensions/IListExtensions.h"
#include "platform/log.h"

namespace Managers {

void NickNamesManager::UpdateText() {
    // Once isInited is set, a repeated call keeps the list already built.
    if (!isInited)
        Data = std::make_unique<NickNamesSettingsData>();
    Singleton::UpdateText();
}

void NickNamesManager::SetPlayerNickName(const std::string& newNickname) {
    playerNickname.Set(newNickname);
    playerNickname.Save();
}

std::string NickNamesManager::GetRandomNickname() const {
    // Before UpdateText has run Data is null, which takes the fallback too.
    if (!Data || Data->NickNames.empty()) {
        platform::log::Error(
            "[NickNamesManager::GetRandomNickname] the nickname list is empty; using \"{0}\"",
            FallbackRivalNickname);
        return FallbackRivalNickname;
    }
    return GameEngine::Extensions::IListExtensions::Random(Data->NickNames);
}

}  // namespace Managers
