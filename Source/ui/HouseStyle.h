#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The house look shared by the editor, its controls and the graph: the palette,
// the font factory and the three painters every card, menu and cell is drawn with.

// Palette (ARGB).
inline const juce::Colour kPanel      { 0xff181b1fu }; // editor background
inline const juce::Colour kFadeBlack  { 0xff0b0d10u }; // graph background
inline const juce::Colour kAmber      { 0xffe6bb4eu }; // threshold accent, knob arcs, caret
inline const juce::Colour kAmberSoft  { 0xffe6bb4eu }; // wordmark and graph readouts
inline const juce::Colour kBlue       { 0xff59b0f0u }; // switch accent
inline const juce::Colour kBlueHi     { 0xff8fcbf7u }; // light blue
inline const juce::Colour kBlueDeep   { 0xff4293d6u }; // deep blue
inline const juce::Colour kGrey       { 0xff6a7280u }; // mid grey
inline const juce::Colour kAxisText   { 0xff808894u }; // the graph's dB and frequency labels (4.5:1 on the graph)
inline const juce::Colour kGridLine   { 0xff2b3037u }; // knob track, grid
inline const juce::Colour kMint       { 0xff6fd6a8u }; // mint accent
inline const juce::Colour kTestCurve  { 0xffff5da2u }; // graph only
inline const juce::Colour kBoxFill    { 0xff1c2026u }; // card and box fill
inline const juce::Colour kSwitchOnFill { 0xff2f3a46u }; // a strip or A/B button that is on: the lit one
inline const juce::Colour kBoxLine    { 0xff2e343bu }; // card outline, knob face outline
inline const juce::Colour kCapGrey    { 0xff838b97u }; // section headers, hints, titles (4.5:1 on the box fill)
inline const juce::Colour kValGrey    { 0xffb9c0c9u }; // value text, menu text
inline const juce::Colour kStripCap   { 0xff8b94a1u }; // captions, units

// Further fixed colours.
inline const juce::Colour kBoxFillTranslucent { 0xbf1c2026u }; // kBoxFill at alpha 0xbf
inline const juce::Colour kHighlight          { 0xff1f3546u }; // text selection, highlighted menu row
inline const juce::Colour kHighlightText      { 0xffe8edf2u };
inline const juce::Colour kKnobFaceTop        { 0xff20242au };
inline const juce::Colour kKnobFaceBottom     { 0xff16191eu };
inline const juce::Colour kNameField          { 0xff101317u }; // name-panel text field
inline const juce::Colour kNameVeil           { 0xcc0a0b0du }; // name-panel veil over the editor
inline const juce::Colour kTipBackground      { 0xffffffffu };
inline const juce::Colour kTipText            { 0xff1c1c1cu };
inline const juce::Colour kTipOutline         { 0xffb8b8b8u };

// Corner radius of menu cards in pixels; the editor layout sets it to 13 x its scale.
// Message thread only.
extern float gHouseCornerPx;

// The default typeface at a height in pixels. The one place that knows how the
// framework wants fonts constructed.
// No text is drawn smaller than this, even in the smallest window.
constexpr float kSmallestTextPx = 9.0f;

juce::Font uiFont (float heightPx, bool bold = false);

// Width of the union of the glyph bounds of text laid out on one line.
float glyphWidth (const juce::Font& font, const juce::String& text);

// A translucent card: kBoxFill at alpha 0xbf with a 1-pixel kBoxLine outline.
void drawHouseChrome (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);
void drawHouseChrome (juce::Graphics& g, juce::Rectangle<int> area, float cornerRadius);

// Pop-up menu background: translucent over the plug-in window, opaque where the
// menu hangs over other windows. Where the window system cannot show translucent
// windows, the whole card is opaque (houseMenuOpaqueFill) with square corners.
juce::Colour houseMenuOpaqueFill();
void houseMenuBackground (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options& options);
void houseMenuBackground (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options& options,
                          bool windowsCanBeTranslucent);

// Border of house menus in pixels: max (6, ceil (0.45 x gHouseCornerPx)).
int houseMenuBorderPx();

// A caption-and-value text cell. The caption (followed by ": ") ends at splitX and
// the value starts there; splitX below 0 splits at the middle. fontPx 0 or less
// uses 0.4 x the area height. With only one text it is drawn centred.
void drawStripCell (juce::Graphics& g, juce::Rectangle<float> area,
                    const juce::String& caption, const juce::String& value,
                    juce::Colour captionColour, juce::Colour valueColour,
                    float fontPx, float splitX);
void drawStripCell (juce::Graphics& g, juce::Rectangle<int> area,
                    const juce::String& caption, const juce::String& value,
                    juce::Colour captionColour, juce::Colour valueColour,
                    float fontPx, float splitX);
