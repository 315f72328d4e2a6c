#pragma once

// Everything the editor builds its window from: the house look, the custom
// controls and the graph.
#include "PendingParts.h"
