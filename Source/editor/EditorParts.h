#pragma once

// Everything the editor builds its window from: the house look, the custom
// controls and the graph.
#include "ui/AdvancedPanel.h"
#include "ui/BrandTab.h"
#include "ui/CaptionButtonLookAndFeel.h"
#include "ui/CurveToggleButton.h"
#include "ui/FloatingKnobPanel.h"
#include "ui/GlowKnobSlider.h"
#include "ui/HistoryButton.h"
#include "ui/HouseStyle.h"
#include "ui/KnobTextLookAndFeel.h"
#include "ui/LinkCellSlider.h"
#include "ui/MenuLookAndFeel.h"
#include "ui/PanelToggleButton.h"
#include "ui/RightClickButton.h"
#include "ui/StripButtonLookAndFeel.h"
#include "ui/SystemTooltipLookAndFeel.h"
#include "ui/ValueCellLookAndFeel.h"

#include "display/DetectorEqDisplay.h"
