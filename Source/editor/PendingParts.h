/*
 * Supplies the editor's colours, text helpers, a card painter and plain versions of its controls
 * and panels. The free functions take what they need as arguments, and the components paint from
 * the shared colours. PendingPanel joins the two: it draws the card inside a margin and limits
 * mouse hits to that same area, after which a callback can still turn a hit down. Buttons choose
 * their colour while painting, from hover, toggle or enabled state, and keep no copy of it.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DUVodADAudioProcessor;

// Temporary stand-ins for the house look, the custom controls and the graph,
// carrying only the members the editor uses. Each one goes as soon as the real
// class is available; nothing outside the editor may use them.

inline const juce::Colour kPanel      { 0xff181b1fu };
inline const juce::Colour kFadeBlack  { 0xff0b0d10u };
inline const juce::Colour kAmber      { 0xffe6bb4eu };
inline const juce::Colour kBlue       { 0xff59b0f0u };
inline const juce::Colour kMint       { 0xff6fd6a8u };
inline const juce::Colour kGridLine   { 0xff2b3037u };
inline const juce::Colour kBoxFill    { 0xff1c2026u };
inline const juce::Colour kBoxLine    { 0xff2e343bu };
inline const juce::Colour kCapGrey    { 0xff5d6570u };
inline const juce::Colour kValGrey    { 0xffb9c0c9u };
inline const juce::Colour kStripCap   { 0xff8b94a1u };
inline const juce::Colour kHighlight  { 0xff1f3546u };
inline const juce::Colour kNameField  { 0xff101317u };
// The only colour here with a partial alpha: 0xcc is 204 of 255, so about a fifth of what lies
// beneath shows through.
inline const juce::Colour kNameVeil   { 0xcc0a0b0du };

// An inline variable that is not const: all source files including this header share one value, so
// a change made in one is seen in the others.
inline float gHouseCornerPx = 13.0f;

inline juce::Font uiFont (float heightPx, bool bold = false)
{
    return juce::Font (heightPx, bold ? juce::Font::bold : juce::Font::plain);
}

// Lays the text out on a single line and measures the box around its glyphs. The -1 takes the
// glyphs to the end, and true counts white space, so trailing blanks widen the result.
inline float glyphWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

inline void drawHouseChrome (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    // A one pixel stroke is centred on its path, so the path runs half a pixel inside the area.
    // With x 0 and width 100 it goes from 0.5 to 99.5 and the stroke covers exactly 0 to 100. The
    // lower limit of 0 avoids a negative size when the area is under a pixel wide or high.
    juce::Path card;
    card.addRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f,
                              juce::jmax (0.0f, area.getWidth() - 1.0f), juce::jmax (0.0f, area.getHeight() - 1.0f),
                              cornerRadius);
    // 0xbf is 191 of 255, about three quarters opaque. The fill comes first because it would
    // otherwise tint the inner half of the outline.
    g.setColour (kBoxFill.withAlpha ((juce::uint8) 0xbf));
    g.fillPath (card);
    g.setColour (kBoxLine);
    g.strokePath (card, juce::PathStrokeType (1.0f));
}

struct MenuLookAndFeel : juce::LookAndFeel_V4 {};
struct KnobTextLookAndFeel : juce::LookAndFeel_V4 {};
struct ValueCellLookAndFeel : juce::LookAndFeel_V4
{
    float fontPx = 0.0f, captionFraction = 0.0f, valueWidthPx = -1.0f, valueRightInsetPx = -1.0f;
};
struct StripButtonLookAndFeel : juce::LookAndFeel_V4 { float scale = 1.5f; };
struct CaptionButtonLookAndFeel : juce::LookAndFeel_V4 { float fontPx = 0.0f, captionFraction = 0.0f; };
struct SystemTooltipLookAndFeel : juce::LookAndFeel_V4 {};

class GlowKnobSlider : public juce::Slider {};

class LinkCellSlider : public juce::Slider
{
public:
    std::function<void (juce::Point<int>)> onRightClick;
    std::function<void (const juce::MouseEvent&)> onCaptionClick;
    juce::String hint;
};

class RightClickButton : public juce::TextButton
{
public:
    std::function<void (juce::Point<int>)> onRightClick;
    void mouseDown (const juce::MouseEvent& e) override
    {
        // A popup click never reaches TextButton, so it neither presses the button nor triggers
        // its click action. Without a callback it is simply swallowed.
        if (! e.mods.isPopupMenu())
            juce::TextButton::mouseDown (e);
        else if (onRightClick)
            onRightClick (e.getEventRelativeTo (getTopLevelComponent()).getPosition());
    }
};

class PanelToggleButton : public juce::Button
{
public:
    explicit PanelToggleButton (const juce::String& name) : juce::Button (name) {}
    float panelScale = 1.5f;
    bool active = false;
    bool horizontal = false;
    void paintButton (juce::Graphics& g, bool over, bool) override
    {
        g.setColour (over ? kValGrey : kStripCap);
        g.drawRect (getLocalBounds());
    }
};

class CurveToggleButton : public juce::Button
{
public:
    explicit CurveToggleButton (const juce::String& name) : juce::Button (name) {}
    float panelScale = 1.5f;
    void paintButton (juce::Graphics& g, bool, bool) override
    {
        g.setColour (getToggleState() ? kBlue : kStripCap);
        // The 4 pixel margin leaves room for the outer half of the stroke, 0.75 pixels.
        g.drawEllipse (getLocalBounds().toFloat().reduced (4.0f), 1.5f);
    }
};

class HistoryButton : public juce::Button
{
public:
    HistoryButton (const juce::String& name, bool redo) : juce::Button (name), isRedo (redo) {}
    float panelScale = 1.5f;
    bool isRedo;
    void paintButton (juce::Graphics& g, bool, bool) override
    {
        // 0x4c is 76 of 255, so a disabled button is drawn at about 30 percent.
        g.setColour (isEnabled() ? kStripCap : kStripCap.withAlpha ((juce::uint8) 0x4c));
        g.drawText (isRedo ? ">" : "<", getLocalBounds(), juce::Justification::centred);
    }
};

class PendingPanel : public juce::Component
{
public:
    float inset = 0.0f;
    std::function<bool (juce::Point<int>)> passThrough;
    void paint (juce::Graphics& g) override
    {
        // The corner radius grows with the margin: 13 at an inset of 24, 6.5 at 12, and square
        // corners at 0.
        drawHouseChrome (g, getLocalBounds().toFloat().reduced (inset), 13.0f * inset / 24.0f);
    }
    // Works in two steps: the margin is never hit, and inside the card a true from passThrough
    // gives the click away to what lies below. With no callback the whole card takes clicks. The
    // test uses the plain rectangle, so the tips outside the rounded corners count as card.
    bool hitTest (int x, int y) override
    {
        if (! getLocalBounds().toFloat().reduced (inset).contains ((float) x, (float) y))
            return false;
        return passThrough ? ! passThrough ({ x, y }) : true;
    }
};

class AdvancedPanel : public PendingPanel
{
public:
    bool advancedOpen = false;
    float advancedReveal = 0.0f;
};

class FloatingKnobPanel : public PendingPanel {};

class BrandTab : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.setColour (kAmber);
        g.drawText ("BRIMEL", getLocalBounds(), juce::Justification::centred);
    }
};

class DetectorEqDisplay : public juce::Component
{
public:
    enum Target { none, highPass, lowPass, thresholdLine, bell };

    // An opaque component promises to cover all its pixels, since JUCE then skips painting what is
    // behind it. The full fill in paint keeps that promise; a paint that leaves gaps would need
    // this flag off.
    explicit DetectorEqDisplay (DUVodADAudioProcessor&) { setOpaque (true); }

    std::function<void()> onCurveVisibilityChanged;
    std::function<void()> onAnimationTick;
    bool showCurves = false;

    // Answers none for every point, so callers find no handle anywhere on the display.
    Target targetAt (juce::Point<float>) const { return none; }
    void paint (juce::Graphics& g) override { g.fillAll (kFadeBlack); }
};
