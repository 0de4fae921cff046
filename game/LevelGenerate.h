#pragma once

#include "platform/scene.h"

/// A placeholder behaviour some level templates carry; it has no data and no effect.
class LevelGenerate final : public platform::Behaviour {};
