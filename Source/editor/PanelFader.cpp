/*
 * Steps the fade on a timer that wake starts and a settled step stops, passing each level to
 * onAlpha.
 */
#include "PanelFader.h"

#include "ControlBoxMotion.h"

void PanelFader::wake()
{
    // Restarting a running timer would reset its countdown, so steady mouse movement could hold
    // the ticks back.
    if (! isTimerRunning())
        startTimer (controlboxmotion::kFadeTickMs);
}

void PanelFader::timerCallback()
{
    const bool engaged = ! isEngaged || isEngaged();
    const auto step = controlboxmotion::stepFade (fadeLevel, engaged);
    fadeLevel = step.value;
    if (step.settled)
        stopTimer();

    if (onAlpha)
        onAlpha (fadeLevel);
}
