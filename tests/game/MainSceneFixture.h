// The game's own scene on the shipped content, idle on its first level with the level's zones ready.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CameraController.h"
#include "game_types.h"
#include "platform/log.h"
#include "present_fixture.h"

namespace present_test {

class MainScene : public PresentTest {
protected:
    void SetUp() override {
        platform::log::Capture log;
        platform::EngineSettings settings;
        settings.assetsDir = HOLDRACE_TEST_ASSETS;
        settings.headless = true;
        settings.types = gametest::GameTypes();
        engine = std::make_unique<platform::Engine>(settings);
        ASSERT_TRUE(engine->LoadScene("Scenes/Main"));
        RunUntilIdle();
        Frames(1);  // the level's zones reach their first frame
        controller = Scene().FindObjectOfType<CameraController>();
        brain = Scene().FindObjectOfType<platform::CameraBrain>();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(brain, nullptr);
        EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{})
            << "the scene and its level build without an error";
    }
    CameraController* controller = nullptr;
    platform::CameraBrain* brain = nullptr;
};

}  // namespace present_test
