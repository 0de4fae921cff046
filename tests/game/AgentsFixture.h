// The race agents on the rules content: a player and a rival in a race that has just started.
#pragma once

#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace rules_test {

using platform::Quaternion;
using platform::Vector3;

class Agents : public RulesTest {
protected:
    void SetUp() override {
        Boot();
        player = &AddPlayer();
        rival = &AddRival(0);
        RunUntilIdle();
        Game().StartGame();
        Frames(2);
    }

    /// Runs frames while `agent` waits for its reset; the number of frames that took.
    int FramesUntilPutBack(const BaseAgentControl& agent) {
        int frames = 0;
        while (agent.WaitingReset() && frames < 200) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    void Press(bool held) { engine->GetInput().SetAxisSource("Jump", "test", held ? 1.0f : 0.0f); }

    Gameplay::PlayerControl* player = nullptr;
    EnemyControl* rival = nullptr;
};

inline bool Near(Vector3 a, Vector3 b) {
    return Vector3::Distance(a, b) < 1e-3f;
}
inline bool Near(Quaternion a, Quaternion b) {
    return Quaternion::Angle(a, b) < 0.05f;
}

}  // namespace rules_test
