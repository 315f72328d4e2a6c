/*
 * Moves a value by a fixed fraction of its remaining distance on each call; the caller keeps the
 * value and passes it back in until the step reports settled.
 */
#include "ControlBoxMotion.h"

#include <cmath>

namespace controlboxmotion
{
    Step stepReveal (float reveal, bool open) noexcept
    {
        const float target = open ? 1.0f : 0.0f;
        reveal += (target - reveal) * 0.16f;
        if (std::abs (target - reveal) < 0.004f)
            return { target, true };
        return { reveal, false };
    }

    Step stepFade (float level, bool engaged) noexcept
    {
        const float target = engaged ? 1.0f : kIdleLevel;
        // From 0.6 while engaged, one tick gives 0.6 + 0.4 * 0.25 = 0.7.
        const float rate = target > level ? 0.25f : 0.13f;
        level += (target - level) * rate;
        if (std::abs (target - level) < 0.006f)
            return { target, true };
        return { level, false };
    }
}
