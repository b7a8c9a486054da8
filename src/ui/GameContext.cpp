#include "ui/GameContext.h"

#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "platform/Platform.h"
#include "ui/Audio.h"

namespace velmar {

GameContext::GameContext(Platform& platformRef)
    : platform(platformRef), frameTimer([this] { return platform.Milliseconds(); }) {}

// The shell tears the services down in their order before this runs.
GameContext::~GameContext() = default;

}  // namespace velmar
