#include "services/GameConfig.h"
