#pragma once

#include <memory>
#include <string>

#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "GameEngine/Infrastracture/Types/SaveableValue.h"
#include "Managers/NickNamesSettingsData.h"
#include "StringConst.h"

namespace Managers {

/// The player's nickname (stored on the device) and the list rivals draw their nicknames from.
class NickNamesManager final : public GameEngine::Infrastracture::Singletons::Singleton {
public:
    /// Given to a rival when the name list is empty (broken content).
    static constexpr const char* FallbackRivalNickname = "Rival";

    /// The player's nickname; persistent under StringConst::Nickname ("nickname"), default "Player".
    GameEngine::Infrastracture::Types::SaveableValue<std::string> playerNickname{
        std::string(StringConst::Nickname), "Player"};

    /// The name list; built by the init hook (absent before it).
    std::unique_ptr<NickNamesSettingsData> Data;

    /// Builds Data (parsing the list), then the base init hook.
    void UpdateText() override;

    /// Stores any text, the empty text included (listeners told), and saves it.
    void SetPlayerNickName(const std::string& newNickname);
    /// One entry of the list, uniformly at random; calls are independent. An empty list logs an error
    /// and gives FallbackRivalNickname.
    std::string GetRandomNickname() const;
};

}  // namespace Managers
