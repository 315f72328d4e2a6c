#pragma once

// The two first-order smoothers that move the control box: the Advanced panel's
// slide and fade, and the idle fading of the whole box. Each snaps to its target
// once close enough, so its timer can stop when nothing moves.
namespace controlboxmotion
{
    constexpr int kRevealTickMs = 33;
    constexpr int kFadeTickMs = 16;

    // Opacity of an idle box that the pointer has left.
    constexpr float kIdleLevel = 0.4f;
    // The knobs and cells never fade below this.
    constexpr float kKnobFloor = 0.8f;

    struct Step
    {
        float value;
        bool settled;
    };

    // One tick of the Advanced panel's reveal toward open (1) or closed (0).
    Step stepReveal (float reveal, bool open) noexcept;

    // One tick of the idle fade: toward full opacity while engaged, else toward
    // the idle level; rising faster than falling.
    Step stepFade (float level, bool engaged) noexcept;
}
