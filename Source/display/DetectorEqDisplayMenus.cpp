// The graph's three pop-up menus: a filter edge's, the threshold line's and
// the bias bell's. Each opens where it was asked for and acts on its result
// only while the display still exists.

#include "DetectorEqDisplay.h"

#include "DisplayGeometry.h"
#include "DisplayMenuItems.h"
#include "DisplayValueRules.h"
#include "LinkFiltersMenuItem.h"

#include <cmath>

using namespace displaygeometry;
using namespace displaymenu;
using namespace valuerules;

namespace
{
    // The slope parameters hold an index from 0 to 3, not decibels, and these names stand in index
    // order. The slope ids in EdgeItem must run consecutively in the same order, because the menu
    // adds the index to slope12 and the result handler subtracts it again.
    constexpr int kSlopeCount = 4;
    const char* const kSlopeNames[kSlopeCount] = { "12", "24", "36", "48" }; // dB per octave

    constexpr double kFlatTilt = 0.0, kPinkTilt = -3.0; // dB per octave
    // The two ticked ranges, -0.26 to 0.26 and -3.26 to -2.74, do not overlap, so at most one
    // choice is ticked: a tilt of -2.8 ticks the pink one and -1.5 ticks neither.
    constexpr double kTiltTickTolerance = 0.26;         // a tilt this close to a choice ticks it

    juce::PopupMenu::Options menuOptionsAt (juce::Component* target, juce::Point<int> screenPosition)
    {
        // The order matters: setting the target component also sets the target area to that
        // component's bounds, and the one-pixel area set afterwards replaces it. Swapped, the menu
        // would open against the whole graph instead of at the given point.
        return juce::PopupMenu::Options()
            .withTargetComponent (target)
            .withTargetScreenArea (juce::Rectangle<int> (screenPosition.x, screenPosition.y, 1, 1));
    }

    // Runs a menu result only while the display still exists.
    template <typename Action>
    std::function<void (int)> whileAlive (DetectorEqDisplay* display, Action action)
    {
        // The menu runs asynchronously, so the display can be deleted while it is open. The
        // SafePointer then reads as null, where a captured plain pointer would dangle.
        return [safe = juce::Component::SafePointer<DetectorEqDisplay> (display), action] (int result)
        {
            // JUCE reports 0 when the menu is dismissed without a choice, so no item may have the
            // id 0.
            if (safe == nullptr || result == 0)
                return;
            action (*safe, result);
            // The link and band-centre choices only flip a flag, so this repaint is what makes
            // them visible.
            safe->repaint();
        };
    }

    bool isNear (double value, double choice) { return std::abs (value - choice) <= kTiltTickTolerance; }
} // namespace

//==============================================================================
// A filter edge

juce::PopupMenu DetectorEqDisplay::lineMenu (Target edge)
{
    const int slope = juce::roundToInt (plainValue (edge == lowPass ? lpfSlopeParam : hpfSlopeParam, kSlopeCount - 1));

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    for (int index = 0; index < kSlopeCount; ++index)
        menu.addItem (idOf (EdgeItem::slope12) + index, juce::String (kSlopeNames[index]) + " dB/oct", true, slope == index);
    menu.addSeparator();
    menu.addItem (idOf (EdgeItem::editFrequency), "Edit Frequency...");
    menu.addSeparator();
    menu.addItem (idOf (EdgeItem::showCurves), "Show Curves", true, showCurves);
    menu.addCustomItem (idOf (EdgeItem::linkFilters), std::make_unique<LinkFiltersMenuItem> (linkFilters), nullptr, "Link Filters");
    menu.addItem (idOf (EdgeItem::showBandCentres), "Show Band Centres", true, bandOverlay);
    menu.addSeparator();
    menu.addItem (idOf (EdgeItem::reset), "Reset");
    return menu;
}

void DetectorEqDisplay::applyLineMenuResult (Target edge, int result)
{
    const bool low = edge == lowPass;
    switch (static_cast<EdgeItem> (result))
    {
        case EdgeItem::slope12:
        case EdgeItem::slope24:
        case EdgeItem::slope36:
        case EdgeItem::slope48:
            // Picking "36 dB/oct" returns slope12 + 2, so 2 is written.
            writeAsGesture (low ? lpfSlopeParam : hpfSlopeParam, result - idOf (EdgeItem::slope12));
            break;
        case EdgeItem::editFrequency:   showFreqEditor (low ? lowPass : highPass); break;
        case EdgeItem::showCurves:      toggleCurves(); break;
        case EdgeItem::linkFilters:     linkFilters = ! linkFilters; break;
        case EdgeItem::showBandCentres: bandOverlay = ! bandOverlay; break;
        // Reset touches the frequency alone: the slope stays as chosen.
        case EdgeItem::reset:           writeAsGesture (low ? lpfFreqParam : hpfFreqParam, low ? kMaxHz : kMinHz); break;
    }
}

void DetectorEqDisplay::showLineMenu (Target edge, juce::Point<int> screenPosition)
{
    // This returns while the menu is still open. The edge is captured by value because the
    // parameter is gone by the time the result arrives.
    lineMenu (edge).showMenuAsync (menuOptionsAt (this, screenPosition),
                                   whileAlive (this, [edge] (DetectorEqDisplay& d, int result) { d.applyLineMenuResult (edge, result); }));
}

//==============================================================================
// The threshold line

juce::PopupMenu DetectorEqDisplay::thresholdMenu()
{
    const double tilt = tiltDbPerOct();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (idOf (ThresholdItem::flat), "Flat", true, isNear (tilt, kFlatTilt));
    menu.addItem (idOf (ThresholdItem::pinkTilt), "Pink Tilt", true, isNear (tilt, kPinkTilt));
    menu.addSeparator();
    menu.addItem (idOf (ThresholdItem::showBandCentres), "Show Band Centres", true, bandOverlay);
    menu.addSeparator();
    menu.addItem (idOf (ThresholdItem::resetThreshold), "Reset Threshold");
    return menu;
}

void DetectorEqDisplay::applyThresholdMenuResult (int result)
{
    switch (static_cast<ThresholdItem> (result))
    {
        case ThresholdItem::flat:            writeAsGesture (tiltParam, kFlatTilt); break;
        // The exact tilt is written even if the choice already had its tick: picking Pink Tilt at
        // -2.8 moves the parameter to -3.0.
        case ThresholdItem::pinkTilt:        writeAsGesture (tiltParam, kPinkTilt); break;
        case ThresholdItem::showBandCentres: bandOverlay = ! bandOverlay; break;
        case ThresholdItem::resetThreshold:  writeAsGesture (thresholdParam, kResetThresholdDb); break;
    }
}

void DetectorEqDisplay::showThresholdMenu (juce::Point<int> screenPosition)
{
    thresholdMenu().showMenuAsync (menuOptionsAt (this, screenPosition),
                                   whileAlive (this, [] (DetectorEqDisplay& d, int result) { d.applyThresholdMenuResult (result); }));
}

//==============================================================================
// The bias bell

juce::PopupMenu DetectorEqDisplay::bellMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (idOf (BellItem::editFrequency), "Edit Frequency...");
    menu.addItem (idOf (BellItem::editGain), "Edit Gain...");
    menu.addItem (idOf (BellItem::editQ), "Edit Q...");
    menu.addSeparator();
    menu.addItem (idOf (BellItem::showCurves), "Show Curves", true, showCurves);
    menu.addSeparator();
    menu.addItem (idOf (BellItem::resetBell), "Reset Bell");
    return menu;
}

void DetectorEqDisplay::applyBellMenuResult (int result)
{
    switch (static_cast<BellItem> (result))
    {
        // The three edit choices share one text box: showBellEditor marks the cell as the one
        // being edited, and commitFreqEdit later uses that mark to decide which parameter to
        // write.
        case BellItem::editFrequency: showBellEditor (kBellFrequencyCell); break;
        case BellItem::editGain:      showBellEditor (kBellGainCell); break;
        case BellItem::editQ:         showBellEditor (kBellQCell); break;
        case BellItem::showCurves:    toggleCurves(); break;
        case BellItem::resetBell:
            // Each its own gesture.
            writeAsGesture (bellQParam, kBellResetQ);
            writeAsGesture (bellFreqParam, kBellResetHz);
            writeAsGesture (bellGainParam, kBellResetGainDb);
            break;
    }
}

void DetectorEqDisplay::showBellMenu (juce::Point<int> screenPosition)
{
    bellMenu().showMenuAsync (menuOptionsAt (this, screenPosition),
                              whileAlive (this, [] (DetectorEqDisplay& d, int result) { d.applyBellMenuResult (result); }));
}

// Used by both the edge menu and the bell menu. It does not repaint by itself: whileAlive does
// that after the action.
void DetectorEqDisplay::toggleCurves()
{
    showCurves = ! showCurves;
    // The callback may be unset, hence the test. The flag has already flipped, so a listener that
    // reads it sees the new state.
    if (onCurveVisibilityChanged)
        onCurveVisibilityChanged();
}
