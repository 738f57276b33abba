#pragma once

#include "shell/assets.h"

// The built UI, generated into the build tree from ui/.
shell::AssetTable ui_assets();
