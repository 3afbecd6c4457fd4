/*
 * Paints every bitmap of the editor's skin with JUCE graphics: the front panel face, filmstrips of
 * control states, the dialog panels and the about picture. The constructor paints the face once
 * into face_. strip() copies the matching piece of that face under each frame, so every filmstrip
 * frame is opaque and matches the panel behind its control. Helpers in the anonymous namespace
 * draw shared parts such as knobs, LEDs, keycaps, meter windows and dialog boxes, with positions
 * taken from the layout namespace. paintAll gathers each image with its file name in a fixed
 * order, and all text goes through fonts_.
 */
#include "ArtworkPainter.h"

#include "ArtworkLayout.h"

using namespace juce;

namespace
{
namespace palette
{
// Shared colours, so the face, the strips and the dialogs use identical tones wherever they meet.
const Colour outside{0xff08080a};
const Colour bodyTop{0xff2d2e33};
const Colour bodyBottom{0xff1b1c1f};
const Colour barTop{0xff18191c};
const Colour barBottom{0xff111215};
const Colour print{0xffece6d9};    // silkscreen on the enclosure
const Colour printDim{0xff8f8b84}; // secondary captions
const Colour accent{0xfff28c28};   // product orange
const Colour box{0xff232428};      // dialog boxes; flat, so the opaque buttons sit on it seamlessly
const Colour boxEdge{0xff414248};
const Colour window{0xff060607}; // meter window
const Colour ledRed{0xffff3d2b};
const Colour ledAmber{0xffffa126};
const Colour ledGreen{0xff44d64f};
const Colour ledYellow{0xfff4cf33};
} // namespace palette

constexpr float degrees (float d)
{
    // Converts degrees to radians for std::sin and std::cos, e.g. 180 gives pi.
    return d * MathConstants<float>::pi / 180.0f;
}

Point<float> polar (Point<float> centre, float radius, float angle)
{
    // The angle is measured clockwise from 12 o'clock: sin gives x and cos is subtracted from y
    // because screen y grows downward. Angle 0 lands straight above the centre and pi/2 lands to
    // its right.
    return {centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle)};
}

// Pointer angle of a knob at value 0..1: 300 degrees, centred on 12 o'clock.
float knobAngle (float value)
{
    // Value 0 maps to -150 degrees (7 o'clock), 0.5 to 0 (straight up) and 1 to +150 degrees (5
    // o'clock).
    return degrees (-150.0f + 300.0f * value);
}

void fillRadialShadow (Graphics& g, Point<float> centre, float radius, float alpha)
{
    // Radial gradient from full alpha at the centre to transparent at the radius. The stop at 0.55
    // keeps three quarters of the alpha out to about half the radius, so the shadow fades mostly
    // near its rim.
    ColourGradient shade (Colours::black.withAlpha (alpha), centre, Colours::black.withAlpha (0.0f),
                          centre.translated (radius, 0.0f), true);
    shade.addColour (0.55, Colours::black.withAlpha (alpha * 0.75f));
    g.setGradientFill (shade);
    g.fillEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

void strokeLine (Graphics& g, Point<float> a, Point<float> b, float width, Colour colour)
{
    Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    g.setColour (colour);
    // Rounded caps give the short scale ticks and pointers soft ends instead of square ones.
    g.strokePath (p, PathStrokeType (width, PathStrokeType::curved, PathStrokeType::rounded));
}

// An engraved rule: a dark cut with a highlight beneath it.
void groove (Graphics& g, float x1, float x2, float y)
{
    g.setColour (Colours::black.withAlpha (0.55f));
    // Two one-pixel rows: a dark one at y and a faint light one directly below it at y + 1.
    g.fillRect (Rectangle<float> (x1, y, x2 - x1, 1.0f));
    g.setColour (Colours::white.withAlpha (0.07f));
    g.fillRect (Rectangle<float> (x1, y + 1.0f, x2 - x1, 1.0f));
}

void text (Graphics& g, const Font& font, const String& s, Rectangle<float> area, Colour colour,
           Justification justification = Justification::centred)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (s, area, justification, false);
}

// Silkscreen caption: the print colour with a faint cut-in shadow.
void caption (Graphics& g, const Font& font, const String& s, Rectangle<float> area,
              Justification justification = Justification::centred, Colour colour = palette::print)
{
    // The shadow copy is drawn first, one pixel lower, so the print-coloured text lands on top of
    // it.
    text (g, font, s, area.translated (0.0f, 1.0f), Colours::black.withAlpha (0.5f), justification);
    text (g, font, s, area, colour, justification);
}

void paintScale (Graphics& g, Point<float> centre, float inner, float outer, float width)
{
    // Eleven ticks for i = 0..10, evenly spread over the 300-degree sweep. Ticks 0, 5 and 10 are
    // major: they start one pixel further in, are 1.4 times wider and more opaque.
    for (int i = 0; i <= 10; ++i)
    {
        const auto angle = knobAngle ((float)i / 10.0f);
        const bool major = i == 0 || i == 5 || i == 10;
        strokeLine (g, polar (centre, major ? inner - 1.0f : inner, angle), polar (centre, outer, angle),
                    major ? width * 1.4f : width, palette::print.withAlpha (major ? 0.95f : 0.6f));
    }
}

// A pedal knob: soft shadow, dark skirt with an orange index, knurled body and a satin cap with
// a white pointer. `skirt` is the outer radius; everything scales from it.
void paintKnob (Graphics& g, Point<float> c, float skirt, float angle, int ridges)
{
    // The shadow is shifted down by 14% of the skirt and spans 1.2 times its radius, so it shows
    // mainly below the knob.
    fillRadialShadow (g, c.translated (0.0f, skirt * 0.14f), skirt * 1.2f, 0.7f);

    const auto circle = [c] (float r) { return Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c); };

    g.setGradientFill (
        ColourGradient::vertical (Colour (0xff3b3c41), c.y - skirt, Colour (0xff0d0d0f), c.y + skirt));
    g.fillEllipse (circle (skirt));
    g.setColour (Colours::black.withAlpha (0.85f));
    g.drawEllipse (circle (skirt - 0.5f), 1.0f);
    // The orange index sits on the skirt between 86% and 97% of its radius, outside the knurled
    // body drawn next.
    strokeLine (g, polar (c, skirt * 0.86f, angle), polar (c, skirt * 0.97f, angle), skirt * 0.075f,
                palette::accent);

    const float body = skirt * 0.8f;
    g.setGradientFill (
        ColourGradient::vertical (Colour (0xff2a2b2f), c.y - body, Colour (0xff101012), c.y + body));
    g.fillEllipse (circle (body));
    // Ridges are spaced evenly starting at the pointer angle, so they turn with the knob from
    // frame to frame.
    for (int i = 0; i < ridges; ++i)
    {
        const auto a = angle + MathConstants<float>::twoPi * (float)i / (float)ridges;
        // The grip ridges catch the light from above and fade towards the bottom.
        const float light = 0.06f + 0.1f * (0.5f + 0.5f * std::cos (a));
        // Using cos(a), a ridge at the top gets alpha 0.16 and one at the bottom gets 0.06.
        strokeLine (g, polar (c, body * 0.86f, a), polar (c, body - skirt * 0.03f, a), skirt * 0.045f,
                    Colours::white.withAlpha (light));
    }
    g.setColour (Colours::black.withAlpha (0.9f));
    g.drawEllipse (circle (body), skirt * 0.03f + 0.4f);

    // The cap is 66% of the skirt. Its satin gradient runs diagonally from the upper left (light)
    // to the lower right (dark), with a mid stop halfway.
    const float cap = skirt * 0.66f;
    ColourGradient satin (Colour (0xff55565c), c.x - cap * 0.7f, c.y - cap * 0.7f, Colour (0xff141517),
                          c.x + cap * 0.7f, c.y + cap * 0.7f, false);
    satin.addColour (0.5, Colour (0xff2b2c30));
    g.setGradientFill (satin);
    g.fillEllipse (circle (cap));
    g.setColour (Colours::white.withAlpha (0.12f));
    g.drawEllipse (circle (cap - 0.5f), 0.8f);
    // A radial sheen centred up and to the left of the cap adds a soft highlight over the satin
    // fill.
    ColourGradient sheen (Colours::white.withAlpha (0.16f), c.x - cap * 0.35f, c.y - cap * 0.45f,
                          Colours::white.withAlpha (0.0f), c.x - cap * 0.35f + cap * 0.8f, c.y - cap * 0.45f,
                          true);
    g.setGradientFill (sheen);
    g.fillEllipse (circle (cap));

    // The pointer is drawn twice: first a dark copy 0.6 pixels lower and 0.6 wider as its shadow,
    // then the print-coloured line on top.
    strokeLine (g, polar (c, cap * 0.22f, angle).translated (0.0f, 0.6f),
                polar (c, cap * 0.92f, angle).translated (0.0f, 0.6f), skirt * 0.1f + 0.6f,
                Colours::black.withAlpha (0.6f));
    strokeLine (g, polar (c, cap * 0.22f, angle), polar (c, cap * 0.92f, angle), skirt * 0.1f,
                palette::print);
}

// A round LED in a black bezel; lit LEDs glow onto their surroundings.
void paintLed (Graphics& g, Point<float> c, float r, Colour hue, bool lit)
{
    const auto circle = [c] (float radius)
    { return Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c); };
    // The glow reaches 2.4 times the lens radius. It is painted before the bezel, so the bezel
    // covers its centre and only the halo around it stays visible.
    if (lit)
    {
        ColourGradient glow (hue.withAlpha (0.55f), c, hue.withAlpha (0.0f), c.translated (r * 2.4f, 0.0f),
                             true);
        g.setGradientFill (glow);
        g.fillEllipse (circle (r * 2.4f));
    }
    g.setColour (Colour (0xff050506));
    g.fillEllipse (circle (r + 1.3f));
    g.setColour (Colours::white.withAlpha (0.1f));
    g.drawEllipse (circle (r + 1.4f).translated (0.0f, 0.4f), 0.6f);

    // A lit lens runs from a whitened hue at the upper left to the full hue. A dark lens uses the
    // same hue dimmed to 42% and 16% brightness, so unlit LEDs still show their colour.
    ColourGradient lens (lit ? hue.interpolatedWith (Colours::white, 0.55f)
                             : hue.withMultipliedBrightness (0.42f),
                         c.translated (-r * 0.25f, -r * 0.3f),
                         lit ? hue : hue.withMultipliedBrightness (0.16f), c.translated (r, r), true);
    g.setGradientFill (lens);
    g.fillEllipse (circle (r));
    g.setColour (Colours::white.withAlpha (lit ? 0.6f : 0.22f));
    // A small specular ellipse up and to the left, brighter when lit.
    g.fillEllipse (Rectangle<float> (r * 0.7f, r * 0.5f).withCentre (c.translated (-r * 0.3f, -r * 0.42f)));
}

// A rectangular LED lens, lit or dark.
void paintBarLed (Graphics& g, Rectangle<float> lens, Colour hue, bool lit)
{
    if (lit)
    {
        // Two halo layers, 2.5 and 1.2 pixels outside the lens, build a glow that is strongest
        // next to it.
        g.setColour (hue.withAlpha (0.22f));
        g.fillRoundedRectangle (lens.expanded (2.5f), 3.5f);
        g.setColour (hue.withAlpha (0.3f));
        g.fillRoundedRectangle (lens.expanded (1.2f), 2.5f);
    }
    g.setGradientFill (ColourGradient::vertical (
        lit ? hue.interpolatedWith (Colours::white, 0.45f) : hue.withMultipliedBrightness (0.3f), lens.getY(),
        lit ? hue : hue.withMultipliedBrightness (0.17f), lens.getBottom()));
    g.fillRoundedRectangle (lens, 1.2f);
    g.setColour (Colours::white.withAlpha (lit ? 0.45f : 0.12f));
    // A one-pixel highlight half a pixel below the lens top, inset one pixel at each end.
    g.fillRect (lens.withHeight (1.0f).reduced (1.0f, 0.0f).translated (0.0f, 0.5f));
}

// A black keycap. Pressed keys sit one pixel lower, darker, without their top highlight.
Rectangle<float> paintKey (Graphics& g, Rectangle<float> r, bool pressed, float radius)
{
    // The shadow is drawn 1.5 pixels low in both states, so a pressed key, moved down by one
    // pixel, still leaves half a pixel of shadow visible.
    g.setColour (Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.5f), radius);
    // The returned rectangle is the moved key, so callers centre their labels on the key as drawn.
    auto key = pressed ? r.translated (0.0f, 1.0f) : r;
    g.setGradientFill (pressed ? ColourGradient::vertical (Colour (0xff1a1b1e), key.getY(),
                                                           Colour (0xff26272b), key.getBottom())
                               : ColourGradient::vertical (Colour (0xff46474d), key.getY(),
                                                           Colour (0xff28292d), key.getBottom()));
    g.fillRoundedRectangle (key, radius);
    g.setColour (Colour (0xff050506));
    g.drawRoundedRectangle (key.reduced (0.5f), radius, 1.0f);
    if (!pressed)
    {
        g.setColour (Colours::white.withAlpha (0.16f));
        // The highlight row is inset by the corner radius so it stays off the rounded corners.
        g.fillRect (
            Rectangle<float> (key.getX() + radius, key.getY() + 1.0f, key.getWidth() - 2.0f * radius, 1.0f));
    }
    return key;
}

void paintMeterWindow (Graphics& g, Rectangle<float> area)
{
    // A faint light edge one pixel below the window makes it look recessed into the panel.
    g.setColour (Colours::white.withAlpha (0.08f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), 2.5f);
    g.setColour (palette::window);
    g.fillRoundedRectangle (area, 2.5f);
    g.setColour (Colours::black);
    g.drawRoundedRectangle (area.reduced (0.5f), 2.5f, 1.0f);
}

Colour meterColour (int segment)
{
    // Segments 0 to 5 are green, 6 and 7 yellow, 8 and above red. With the ten segments of
    // meterStrip that gives six green, two yellow and two red.
    return segment < 6 ? palette::ledGreen : segment < 8 ? palette::ledYellow : palette::ledRed;
}

Point<float> selectorCentre()
{
    // The typeSelector rectangle {12, 301, 113, 125} gives a centre of (68.5, 363.5) in editor
    // pixels.
    return layout::typeSelector.toFloat().getCentre();
}

// The selector points at the left middle of each type name.
float selectorAngle (int position)
{
    const auto c = selectorCentre();
    const auto target = layout::typeLabel (position).toFloat();
    // atan2(dx, up-distance) follows polar's clockwise-from-up convention, so polar(centre, r,
    // angle) lies on the ray toward the label's left middle. Example for label 0: dx = 130 - 68.5
    // = 61.5 and up-distance = 363.5 - 293.5 = 70, giving about 0.72 rad (41 degrees).
    return std::atan2 (target.getX() - c.x, c.y - target.getCentreY());
}

void paintSelectorDots (Graphics& g, Point<float> c, int active)
{
    // Five dots at radius 52, one per type. The active index is drawn as a lit amber LED.
    // paintFace passes -1, so every dot is a plain print-coloured spot there.
    for (int i = 0; i < 5; ++i)
    {
        const auto dot = polar (c, 52.0f, selectorAngle (i));
        if (i == active)
            paintLed (g, dot, 2.6f, palette::ledAmber, true);
        else
        {
            g.setColour (palette::print.withAlpha (0.85f));
            g.fillEllipse (Rectangle<float> (4.0f, 4.0f).withCentre (dot));
        }
    }
}

Image rgbaImage (int w, int h)
{
    // The final argument clears the pixels, so these images start fully transparent.
    return Image (Image::ARGB, w, h, true);
}

void paintEnclosure (Graphics& g, Rectangle<float> area, float corner)
{
    // The whole rectangle is filled with the outside colour first, so the corners outside the
    // rounded body are opaque rather than transparent.
    g.setColour (palette::outside);
    g.fillRect (area);
    Path body;
    body.addRoundedRectangle (area.reduced (0.5f), corner);
    g.setGradientFill (
        ColourGradient::vertical (palette::bodyTop, area.getY(), palette::bodyBottom, area.getBottom()));
    g.fillPath (body);
    // A faint radial light centred 70 pixels in and 150 down, fading out over 300 pixels,
    // brightens the upper left of the body.
    ColourGradient light (Colours::white.withAlpha (0.05f), area.getX() + 70.0f, area.getY() + 150.0f,
                          Colours::white.withAlpha (0.0f), area.getX() + 370.0f, area.getY() + 150.0f, true);
    g.setGradientFill (light);
    g.fillPath (body);
    g.setColour (Colours::white.withAlpha (0.09f));
    g.strokePath (body, PathStrokeType (1.0f));
}

void paintVeil (Graphics& g, int w, int h)
{
    g.setColour (Colours::black.withAlpha (0.6f));
    g.fillRect (0, 0, w, h);
}

void paintBox (Graphics& g, Rectangle<float> box)
{
    // Six shadow rings, expanded by 6 down to 1 pixels and shifted 2 down, each at alpha 0.08.
    // Their overlap darkens the shadow toward the box edge.
    for (int i = 6; i >= 1; --i)
    {
        g.setColour (Colours::black.withAlpha (0.08f));
        g.fillRoundedRectangle (box.expanded ((float)i).translated (0.0f, 2.0f), 8.0f + (float)i);
    }
    g.setColour (palette::box);
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (palette::boxEdge);
    g.drawRoundedRectangle (box.reduced (0.5f), 8.0f, 1.0f);
}

// A dialog box on a dimming veil, with an optional lit title band, topped by the accent line.
Image dialogImage (Rectangle<float> box, float headerBottom)
{
    // Dialog images are 325 x 500, the same size as the face, because the panels cover the editor.
    auto image = rgbaImage (325, 500);
    Graphics g (image);
    paintVeil (g, 325, 500);
    paintBox (g, box);
    // The title band is drawn only when headerBottom lies below the box top. panelBackground
    // passes 0, which skips it.
    if (headerBottom > box.getY())
    {
        Graphics::ScopedSaveState state (g);
        Path clip;
        // Clipping to the box, inset by one pixel, keeps the band gradient inside the rounded
        // corners and off the box's edge line.
        clip.addRoundedRectangle (box.reduced (1.0f), 7.0f);
        g.reduceClipRegion (clip);
        g.setGradientFill (
            ColourGradient::vertical (Colour (0xff2e2f34), box.getY(), palette::box, headerBottom));
        g.fillRect (box.withBottom (headerBottom));
    }
    g.setColour (palette::accent);
    // A 3-pixel accent line along the box top, inset 8 pixels from each side so it clears the
    // corners.
    g.fillRoundedRectangle (box.withHeight (3.0f).reduced (8.0f, 0.0f), 1.5f);
    return image;
}
} // namespace

ArtworkPainter::ArtworkPainter (const ArtworkFonts& fonts)
    : fonts_ (fonts)
{
    // The face is painted once here, because every strip copies its background from face_ and
    // paintAll emits it as the background image.
    face_ = paintFrontPanel();
}

Image ArtworkPainter::paintFrontPanel() const
{
    auto image = rgbaImage (325, 500);
    Graphics g (image);
    paintFace (g);
    return image;
}

void ArtworkPainter::paintFace (Graphics& g) const
{
    const Rectangle<float> full (0.0f, 0.0f, 325.0f, 500.0f);
    paintEnclosure (g, full, 10.0f);

    // Header: a recessed bar holding the file menu and the preset selector.
    {
        // The saved state removes the clip once the header is done, so later drawing is not
        // confined to the body outline.
        Graphics::ScopedSaveState state (g);
        Path body;
        body.addRoundedRectangle (full.reduced (0.5f), 10.0f);
        g.reduceClipRegion (body);
        // The bar gradient covers y 0 to 32. A dark row at 32 and a light row at 33 then form its
        // lower edge.
        g.setGradientFill (ColourGradient::vertical (palette::barTop, 0.0f, palette::barBottom, 32.0f));
        g.fillRect (0, 0, 325, 32);
        g.setColour (Colours::black.withAlpha (0.8f));
        g.fillRect (0, 32, 325, 1);
        g.setColour (Colours::white.withAlpha (0.07f));
        g.fillRect (0, 33, 325, 1);
    }

    // Preset name display: an amber backlit window for the black preset name.
    {
        const auto field = layout::presetName.toFloat();
        g.setColour (Colours::black);
        g.fillRoundedRectangle (field, 3.0f);
        // The window is inset 1.5 pixels inside a black field, which leaves a black rim around it.
        const auto lcd = field.reduced (1.5f);
        g.setGradientFill (
            ColourGradient::vertical (Colour (0xfff3c46a), lcd.getY(), Colour (0xffdc9a34), lcd.getBottom()));
        g.fillRoundedRectangle (lcd, 2.0f);
        // A 5-pixel shadow fading down from the top of the window makes it look set into the
        // panel.
        g.setGradientFill (ColourGradient::vertical (Colours::black.withAlpha (0.3f), lcd.getY(),
                                                     Colours::black.withAlpha (0.0f), lcd.getY() + 5.0f));
        g.fillRoundedRectangle (lcd, 2.0f);
        g.setColour (Colours::white.withAlpha (0.18f));
        g.fillRect (
            Rectangle<float> (lcd.getX() + 3.0f, lcd.getBottom() - 1.5f, lcd.getWidth() - 6.0f, 1.0f));
    }

    paintMeterWindow (g, layout::inputMeter.toFloat());

    // Two bold caption sizes with extra letter spacing, reused across the face.
    const auto small = fonts_.bold (10.0f).withExtraKerningFactor (0.08f);
    const auto medium = fonts_.bold (11.5f).withExtraKerningFactor (0.1f);

    // Input and dry/wet knobs with their scales and names.
    for (auto bounds : {layout::inputVolKnob, layout::dryWetKnob})
        paintScale (g, bounds.toFloat().getCentre(), 17.0f, 20.0f, 1.2f);
    // Both small knobs get ticks between radii 17 and 20 around the centre of their layout
    // rectangle.
    caption (g, small, "INPUT", {12.0f, 109.0f, 61.0f, 12.0f});
    caption (g, small, "DRY/WET", {253.0f, 109.0f, 61.0f, 12.0f});

    // Oversampling: a bracketed heading over four LEDs.
    {
        // The bracket spans from 2 pixels inside the first LED to 2 pixels inside the last. With
        // LEDs at x 100 to 226, that gives left 102, right 224 and mid 163.
        const float left = (float)layout::oversamplingLed (0).getX() + 2.0f;
        const float right = (float)layout::oversamplingLed (3).getRight() - 2.0f;
        const float mid = (left + right) * 0.5f;
        const auto headingFont = fonts_.bold (9.0f).withExtraKerningFactor (0.12f);
        // Adding 10 pixels to the measured text width leaves a 5-pixel gap between the heading and
        // each rule.
        const float headingWidth = headingFont.getStringWidthFloat ("OVERSAMPLING") + 10.0f;
        caption (g, headingFont, "OVERSAMPLING", {mid - headingWidth * 0.5f, 76.0f, headingWidth, 11.0f},
                 Justification::centred, palette::printDim);
        // Two rule segments at y 81, one on each side of the heading, with the heading area left
        // empty between them.
        for (auto [x1, x2] :
             {std::pair<float, float>{left, mid - headingWidth * 0.5f}, {mid + headingWidth * 0.5f, right}})
        {
            g.setColour (palette::printDim.withAlpha (0.7f));
            g.fillRect (Rectangle<float> (x1, 81.0f, x2 - x1, 1.0f));
        }
        // Short 4-pixel ticks turn down at both ends of the bracket. They use the colour set
        // inside the loop above.
        g.fillRect (Rectangle<float> (left, 81.0f, 1.0f, 4.0f));
        g.fillRect (Rectangle<float> (right - 1.0f, 81.0f, 1.0f, 4.0f));
        for (int i = 0; i < 4; ++i)
        {
            const auto led = layout::oversamplingLed (i).toFloat();
            // Each caption area extends 6 pixels past its LED on each side, so the text is centred
            // on the LED with room to spare.
            caption (g, small, layout::oversamplingNames[i],
                     {led.getX() - 6.0f, 93.0f, led.getWidth() + 12.0f, 12.0f});
        }
    }

    // Engraved grooves at y 134 and y 282 divide the small-control row, the large knobs and the
    // lower section.
    groove (g, 14.0f, 311.0f, 134.0f);

    // The three large knobs.
    const struct
    {
        Rectangle<int> bounds;
        const char* name;
    } large[] = {
        {layout::distortionKnob, "DISTORTION"}, {layout::toneKnob, "TONE"}, {layout::levelKnob, "LEVEL"}};
    // Each large knob gets ticks between radii 38 and 43 and a caption at y 153, centred over its
    // bounds.
    for (const auto& knob : large)
    {
        const auto b = knob.bounds.toFloat();
        paintScale (g, b.getCentre(), 38.0f, 43.0f, 1.5f);
        caption (g, medium, knob.name, {b.getX(), 153.0f, b.getWidth(), 14.0f});
    }

    groove (g, 14.0f, 311.0f, 282.0f);

    // Type selector: leader lines from its detents to the type names.
    {
        // Leader lines run from radius 57 on each detent angle to 3 pixels left of the type name,
        // just outside the dots at radius 52.
        const auto c = selectorCentre();
        caption (g, small, "TYPE", {c.x - 30.0f, 312.0f, 60.0f, 12.0f});
        for (int i = 0; i < 5; ++i)
        {
            const auto a = selectorAngle (i);
            const auto label = layout::typeLabel (i).toFloat();
            const auto end = Point<float> (label.getX() - 3.0f, label.getCentreY());
            strokeLine (g, polar (c, 57.0f, a), end, 1.0f, palette::printDim.withAlpha (0.8f));
        }
        // No dot is lit on the face. Each frame of the type selector strip draws the lit one.
        paintSelectorDots (g, c, -1);

        StringArray names;
        Array<float> widths;
        for (int i = 0; i < 5; ++i)
        {
            names.add (layout::typeNames[i]);
            // Each name's width comes from its click area minus one pixel. fitHeight then picks
            // one height at which all five names fit, so they share a size.
            widths.add ((float)layout::typeLabel (i).getWidth() - 1.0f);
        }
        const auto typeFont = fonts_.bold (fonts_.fitHeight (true, names, widths, 12.5f));
        for (int i = 0; i < 5; ++i)
            caption (g, typeFont, names[i], layout::typeLabel (i).toFloat().withTrimmedLeft (0.5f),
                     Justification::centredLeft);
    }

    // Product descriptor, balancing the type names.
    {
        const auto descriptorFont = fonts_.bold (9.0f).withExtraKerningFactor (0.22f);
        // Right-aligned to x 311, the same right edge as the grooves.
        caption (g, descriptorFont, "MULTI-CIRCUIT", {190.0f, 298.0f, 121.0f, 11.0f},
                 Justification::centredRight, palette::printDim);
        caption (g, fonts_.bold (15.0f).withExtraKerningFactor (0.16f), "DISTORTION",
                 {170.0f, 309.0f, 141.0f, 18.0f}, Justification::centredRight);
        g.setColour (palette::accent);
        // An accent bar 28 x 2 ends at x 311, under the right end of the title.
        g.fillRect (Rectangle<float> (283.0f, 331.0f, 28.0f, 2.0f));
    }

    // Footswitch label plate.
    {
        const auto fs = layout::footswitch.toFloat();
        // The caption is placed relative to the footswitch's top-left, so it moves with the
        // footswitch bounds.
        caption (g, small, "ON", {fs.getX() + 58.0f, fs.getY() + 7.0f, 24.0f, 12.0f},
                 Justification::centredLeft, palette::printDim);
    }

    paintLogo (g, layout::aboutArea.toFloat());
}

void ArtworkPainter::paintLogo (Graphics& g, Rectangle<float> area) const
{
    // The wordmark height is fitted to the area width less 6 pixels, with 30 pixels as the
    // ceiling.
    const float h = fonts_.fitHeight (true, {"Tarquel"}, {area.getWidth() - 6.0f}, 30.0f);
    const auto wordmark = fonts_.bold (h).withExtraKerningFactor (-0.02f);
    const auto wordArea =
        Rectangle<float> (area.getX() + 2.0f, area.getY() + 3.0f, area.getWidth() - 2.0f, h);
    // Shadow copy one pixel lower, then the print-coloured wordmark on top.
    text (g, wordmark, "Tarquel", wordArea.translated (0.0f, 1.0f), Colours::black.withAlpha (0.55f),
          Justification::centredLeft);
    text (g, wordmark, "Tarquel", wordArea, palette::print, Justification::centredLeft);

    // Below the wordmark, a 16 x 3 accent bar on the left sits beside the model text, which starts
    // 23 pixels in.
    const float y = wordArea.getBottom() + 3.0f;
    g.setColour (palette::accent);
    g.fillRect (Rectangle<float> (area.getX() + 3.0f, y + 4.0f, 16.0f, 3.0f));
    text (g, fonts_.bold (13.0f).withExtraKerningFactor (0.28f), "VR5812",
          {area.getX() + 23.0f, y, area.getWidth() - 23.0f, 12.0f}, palette::accent,
          Justification::centredLeft);
}

Image ArtworkPainter::strip (Rectangle<int> bounds, int frames,
                             const std::function<void (Graphics&, int)>& paintFrame) const
{
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    // Frames are stacked vertically, each as tall as the control, so frame k occupies y = k * h.
    // RGB has no alpha, which makes every frame opaque.
    Image image (Image::RGB, w, h * frames, true);
    Graphics g (image);
    for (int k = 0; k < frames; ++k)
    {
        Graphics::ScopedSaveState state (g);
        // The clip stops a frame painter from spilling into neighbouring frames. The origin shift
        // lets paintFrame draw in the control's own coordinates.
        g.reduceClipRegion (0, k * h, w, h);
        g.setOrigin (0, k * h);
        // Drawing the face at the negated control position puts the part of the front panel under
        // the control at the frame's origin.
        g.drawImageAt (face_, -bounds.getX(), -bounds.getY());
        paintFrame (g, k);
    }
    return image;
}

Image ArtworkPainter::knobStrip (Rectangle<int> bounds, float skirtRadius) const
{
    // The centre is in control-local coordinates, matching strip's per-frame origin.
    const auto centre = Rectangle<float> ((float)bounds.getWidth(), (float)bounds.getHeight()).getCentre();
    // Skirts above 20 get 30 ridges: the 14.5-radius small knobs get 16 and the 33-radius large
    // knobs get 30.
    const int ridges = skirtRadius > 20.0f ? 30 : 16;
    // 101 frames make k / 100 step from 0 to 1 by 0.01: frame 0 points to -150 degrees, frame 50
    // straight up and frame 100 to +150 degrees.
    return strip (bounds, 101,
                  [=] (Graphics& g, int k)
                  { paintKnob (g, centre, skirtRadius, knobAngle ((float)k / 100.0f), ridges); });
}

Image ArtworkPainter::typeSelectorStrip() const
{
    const auto origin = layout::typeSelector.getPosition().toFloat();
    // The selector centre converted to control-local coordinates for the frame painter.
    const auto c = selectorCentre() - origin;
    // Five frames, one per type. Frame k lights dot k and turns the pointer toward type name k.
    return strip (layout::typeSelector, 5,
                  [=] (Graphics& g, int k)
                  {
                      paintSelectorDots (g, c, k);
                      const auto angle = selectorAngle (k);
                      const auto circle = [c] (float r)
                      { return Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c); };

                      // Dark skirt with a bright bevel, so the black pointer reads against it.
                      fillRadialShadow (g, c.translated (0.0f, 4.0f), 40.0f, 0.7f);
                      // A light ring of radius 33 under a dark disc of radius 31 leaves a 2-pixel
                      // bright bevel around the skirt.
                      g.setGradientFill (ColourGradient::vertical (Colour (0xffa4a7ad), c.y - 33.0f,
                                                                   Colour (0xff2c2e32), c.y + 33.0f));
                      g.fillEllipse (circle (33.0f));
                      g.setGradientFill (ColourGradient::vertical (Colour (0xff34353a), c.y - 31.0f,
                                                                   Colour (0xff0f0f11), c.y + 31.0f));
                      g.fillEllipse (circle (31.0f));
                      // 48 knurl ticks at fixed angles that do not turn with the pointer, brighter
                      // at the top through the cos term.
                      for (int i = 0; i < 48; ++i)
                      {
                          const auto a = MathConstants<float>::twoPi * (float)i / 48.0f;
                          strokeLine (
                              g, polar (c, 26.0f, a), polar (c, 30.0f, a), 0.9f,
                              Colours::white.withAlpha (0.05f + 0.07f * (0.5f + 0.5f * std::cos (a))));
                      }
                      g.setColour (Colours::black.withAlpha (0.8f));
                      g.drawEllipse (circle (33.0f), 1.0f);

                      // Chicken-head pointer knob.
                      Path head;
                      // The blade is defined pointing straight up around the origin, then rotated
                      // by the frame's angle and moved to the centre.
                      head.addEllipse (circle (17.0f));
                      Path blade;
                      // Blade outline: a rounded tip near y -44 to -48.5, flaring to plus or minus
                      // 15 at y -6, then curving round to y 22 below the centre.
                      blade.startNewSubPath (-5.0f, -44.0f);
                      blade.quadraticTo (0.0f, -48.5f, 5.0f, -44.0f);
                      blade.lineTo (15.0f, -6.0f);
                      blade.quadraticTo (12.0f, 20.0f, 0.0f, 22.0f);
                      blade.quadraticTo (-12.0f, 20.0f, -15.0f, -6.0f);
                      blade.closeSubPath();
                      blade.applyTransform (AffineTransform::rotation (angle).translated (c));
                      head.addPath (blade);
                      head.setUsingNonZeroWinding (false);

                      g.setColour (Colours::black.withAlpha (0.45f));
                      // The shadow of blade and head is drawn 1.5 pixels right and 3 pixels down,
                      // before the body.
                      g.fillPath (blade, AffineTransform::translation (1.5f, 3.0f));
                      g.fillEllipse (circle (17.0f).translated (1.5f, 3.0f));
                      ColourGradient body (Colour (0xff6a6b72), c.x - 16.0f, c.y - 20.0f, Colour (0xff16171a),
                                           c.x + 16.0f, c.y + 22.0f, false);
                      body.addColour (0.45, Colour (0xff35363b));
                      g.setGradientFill (body);
                      // Blade and head are filled with the same gradient, then the blade outline
                      // is stroked. Refilling the head at radius 16.2 covers that outline where it
                      // crosses the head.
                      g.fillPath (blade);
                      g.fillEllipse (circle (17.0f));
                      g.setColour (Colours::black);
                      g.strokePath (blade, PathStrokeType (0.8f));
                      g.setGradientFill (body);
                      g.fillEllipse (circle (16.2f));
                      g.setColour (Colours::white.withAlpha (0.1f));
                      g.drawEllipse (circle (11.0f), 0.8f);

                      // The print-coloured pointer line runs from radius 4 out to 41, along the
                      // blade.
                      strokeLine (g, polar (c, 4.0f, angle), polar (c, 41.0f, angle), 2.6f, palette::print);
                  });
}

Image ArtworkPainter::footswitchStrip() const
{
    // Four frames: 0 is up with the LED off, 1 pressed and off, 2 up and on, 3 pressed and on.
    return strip (layout::footswitch, 4,
                  [this] (Graphics& g, int k)
                  {
                      const bool ledOn = k >= 2;
                      const bool pressed = (k % 2) == 1;
                      // The red status LED sits above the switch at local (45, 13).
                      paintLed (g, {45.0f, 13.0f}, 5.0f, palette::ledRed, ledOn);

                      const Point<float> c (45.0f, 60.0f);
                      const auto circle = [] (Point<float> centre, float r)
                      { return Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre); };
                      fillRadialShadow (g, c.translated (0.0f, 4.0f), 37.0f, 0.75f);

                      // Hex nut.
                      Path nut;
                      // Six corners at 30 + 60 * i degrees on radius 30. i == 0 starts the path
                      // and the others extend it.
                      for (int i = 0; i < 6; ++i)
                      {
                          const auto p = polar (c, 30.0f, degrees (30.0f + 60.0f * (float)i));
                          i == 0 ? nut.startNewSubPath (p) : nut.lineTo (p);
                      }
                      nut.closeSubPath();
                      nut = nut.createPathWithRoundedCorners (3.0f);
                      ColourGradient steel (Colour (0xffd5d7dc), c.x - 22.0f, c.y - 26.0f,
                                            Colour (0xff4a4d53), c.x + 22.0f, c.y + 26.0f, false);
                      steel.addColour (0.5, Colour (0xff8d9097));
                      g.setGradientFill (steel);
                      g.fillPath (nut);
                      g.setColour (Colours::black.withAlpha (0.75f));
                      g.strokePath (nut, PathStrokeType (1.0f));
                      // A short dark line from each corner inward suggests the nut's facets.
                      for (int i = 0; i < 6; ++i)
                      {
                          const auto a = degrees (30.0f + 60.0f * (float)i);
                          strokeLine (g, polar (c, 22.0f, a), polar (c, 29.0f, a), 0.8f,
                                      Colours::black.withAlpha (0.22f));
                      }

                      // Threaded collar, then the plunger cap.
                      g.setGradientFill (ColourGradient::vertical (Colour (0xff3a3c41), c.y - 21.0f,
                                                                   Colour (0xff9fa2a8), c.y + 21.0f));
                      g.fillEllipse (circle (c, 21.0f));
                      g.setColour (Colours::black.withAlpha (0.8f));
                      g.drawEllipse (circle (c, 21.0f), 1.0f);

                      // When up, the cap is raised 1.5 pixels at radius 16 over a shadow. When
                      // pressed, it is lowered 1.5 pixels, shrunk to 15 and drawn darker.
                      const auto capCentre = pressed ? c.translated (0.0f, 1.5f) : c.translated (0.0f, -1.5f);
                      const float capRadius = pressed ? 15.0f : 16.0f;
                      if (!pressed)
                      {
                          g.setColour (Colours::black.withAlpha (0.5f));
                          g.fillEllipse (circle (c.translated (0.0f, 2.0f), 16.5f));
                      }
                      ColourGradient cap (pressed ? Colour (0xffa6a9af) : Colour (0xfff2f3f5),
                                          capCentre.x - 8.0f, capCentre.y - 10.0f,
                                          pressed ? Colour (0xff3c3f44) : Colour (0xff6a6d73),
                                          capCentre.x + 10.0f, capCentre.y + 14.0f, false);
                      g.setGradientFill (cap);
                      g.fillEllipse (circle (capCentre, capRadius));
                      g.setColour (Colours::black.withAlpha (0.7f));
                      g.drawEllipse (circle (capCentre, capRadius), 1.0f);
                      g.setColour (Colours::white.withAlpha (pressed ? 0.12f : 0.35f));
                      g.drawEllipse (circle (capCentre, capRadius - 4.0f), 1.0f);
                  });
}

Image ArtworkPainter::meterStrip() const
{
    // Drawn 70 pixels wide into the 77-pixel meter; its last few pixels lie under the clip light.
    const Rectangle<int> bounds (layout::inputMeter.getX(), layout::inputMeter.getY(), 70, 16);
    // 11 frames: frame `lit` lights segments with index below it, so frame 0 shows none and frame
    // 10 all ten.
    return strip (
        bounds, 11,
        [] (Graphics& g, int lit)
        {
            paintMeterWindow (g, {0.0f, 0.0f, 70.0f, 16.0f});
            // Ten segments 5 pixels wide at a 6-pixel pitch from x 3, so the last ends at x 62
            // inside the 70-pixel window.
            for (int i = 0; i < 10; ++i)
                paintBarLed (g, {3.0f + 6.0f * (float)i, 4.0f, 5.0f, 8.0f}, meterColour (i), i < lit);
        });
}

Image ArtworkPainter::clipLightStrip() const
{
    return strip (layout::inputPeak, 2,
                  [] (Graphics& g, int k)
                  {
                      // The window is drawn from x -70 to 7, so this 7-pixel strip shows the right
                      // end of the same 77-pixel window that meterStrip begins.
                      paintMeterWindow (g, {-70.0f, 0.0f, 77.0f, 16.0f});
                      // Frame 0 is dark and frame 1 lit.
                      paintBarLed (g, {1.0f, 3.0f, 4.0f, 10.0f}, palette::ledRed, k == 1);
                  });
}

Image ArtworkPainter::abSwitchStrip() const
{
    // Frame 0 selects A: A in accent and the lever left at x 22.5. Frame 1 selects B: B in accent
    // and the lever at x 39.5, near the other end of the slot (x 15 to 47).
    return strip (
        layout::abButton, 2,
        [this] (Graphics& g, int k)
        {
            const auto letterFont = fonts_.bold (12.0f);
            text (g, letterFont, "A", {1.0f, 1.0f, 13.0f, 21.0f},
                  k == 0 ? palette::accent : palette::printDim);
            text (g, letterFont, "B", {48.0f, 1.0f, 13.0f, 21.0f},
                  k == 1 ? palette::accent : palette::printDim);

            const Rectangle<float> slot (15.0f, 7.0f, 32.0f, 9.0f);
            g.setColour (Colours::white.withAlpha (0.08f));
            g.fillRoundedRectangle (slot.translated (0.0f, 1.0f), 4.5f);
            g.setColour (Colour (0xff050506));
            g.fillRoundedRectangle (slot, 4.5f);

            // The lever is 13 x 17 and taller than the 9-pixel slot, so it stands over the slot at
            // either end.
            const auto lever = Rectangle<float> (13.0f, 17.0f).withCentre ({k == 0 ? 22.5f : 39.5f, 11.5f});
            g.setColour (Colours::black.withAlpha (0.55f));
            g.fillRoundedRectangle (lever.translated (0.0f, 1.5f), 3.5f);
            ColourGradient chrome (Colour (0xfff0f1f3), lever.getX(), lever.getY(), Colour (0xff5b5e64),
                                   lever.getRight(), lever.getBottom(), false);
            chrome.addColour (0.5, Colour (0xffa9acb2));
            g.setGradientFill (chrome);
            g.fillRoundedRectangle (lever, 3.5f);
            g.setColour (Colours::black.withAlpha (0.75f));
            g.drawRoundedRectangle (lever.reduced (0.5f), 3.0f, 1.0f);
            // Three dark grip lines at 3-pixel spacing across the lever face.
            for (int i = 0; i < 3; ++i)
            {
                const float y = lever.getY() + 5.0f + 3.0f * (float)i;
                g.setColour (Colours::black.withAlpha (0.3f));
                g.fillRect (Rectangle<float> (lever.getX() + 3.0f, y, lever.getWidth() - 6.0f, 1.0f));
            }
        });
}

Image ArtworkPainter::keyStrip (Rectangle<int> bounds,
                                const std::function<void (Graphics&, Rectangle<float>, Colour)>& label) const
{
    // Frame 0 is the key at rest and frame 1 pressed. The label is drawn in accent when pressed
    // and in print colour otherwise.
    return strip (bounds, 2,
                  [&] (Graphics& g, int k)
                  {
                      const bool pressed = k == 1;
                      // The key is inset 1.5 pixels and trimmed one more at the bottom, leaving
                      // room for the keycap's 1.5-pixel shadow inside the frame.
                      const auto key =
                          paintKey (g,
                                    Rectangle<float> ((float)bounds.getWidth(), (float)bounds.getHeight())
                                        .reduced (1.5f, 1.5f)
                                        .withTrimmedBottom (1.0f),
                                    pressed, 3.5f);
                      label (g, key, pressed ? palette::accent : palette::print);
                  });
}

Image ArtworkPainter::oversamplingStrip (int index) const
{
    // Two frames: the amber LED dark, then lit.
    return strip (layout::oversamplingLed (index), 2,
                  [] (Graphics& g, int k)
                  {
                      // A 17 x 10 bezel centred inside the 21 x 14 LED bounds, with the lens 2
                      // pixels inside it.
                      const Rectangle<float> bezel (2.0f, 2.0f, 17.0f, 10.0f);
                      g.setColour (Colours::white.withAlpha (0.08f));
                      g.fillRoundedRectangle (bezel.translated (0.0f, 1.0f), 2.5f);
                      g.setColour (Colour (0xff050506));
                      g.fillRoundedRectangle (bezel, 2.5f);
                      paintBarLed (g, bezel.reduced (2.0f, 2.0f), palette::ledAmber, k == 1);
                  });
}

Image ArtworkPainter::dialogButtonStrip (const String& label) const
{
    // Two 51-pixel frames for a 132-wide button, matching the dialog button rectangles in layout.
    // They are filled with the dialog box colour rather than the face, since these buttons sit on
    // the dialog box.
    Image image (Image::RGB, 132, 102, true);
    Graphics g (image);
    for (int k = 0; k < 2; ++k)
    {
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, k * 51, 132, 51);
        g.setOrigin (0, k * 51);
        g.fillAll (palette::box);
        const auto key = paintKey (g, {6.0f, 7.0f, 120.0f, 36.0f}, k == 1, 6.0f);
        // The label is nudged half a pixel down from the key's centre.
        text (g, fonts_.bold (13.0f).withExtraKerningFactor (0.12f), label, key.translated (0.0f, 0.5f),
              k == 1 ? palette::accent : palette::print);
    }
    return image;
}

Image ArtworkPainter::panelBackground() const
{
    // A headerBottom of 0 leaves this box without a title band.
    return dialogImage ({10.0f, 70.0f, 305.0f, 326.0f}, 0.0f);
}

Image ArtworkPainter::alertOverlay (bool warning) const
{
    // The panel draws the overlay at x = 162 - width / 2, so both signs land at the box's centre.
    const int width = warning ? 326 : 325;
    // Integer division: 326 / 2 = 163 gives drawX -1, and 325 / 2 = 162 gives drawX 0. So c.x is
    // 163.5 or 162.5 and both land at 162.5 in the panel; c.y is 110 - 12 = 98.
    const float drawX = (float)(162 - width / 2);
    const Point<float> c (162.5f - drawX, 110.0f - (float)layout::alertIconY);

    // Transparent apart from the sign, so it can be drawn over the panel and its text.
    auto image = rgbaImage (width, 500);
    Graphics g (image);
    fillRadialShadow (g, c.translated (0.0f, 3.0f), 30.0f, 0.5f);
    if (warning)
    {
        Path sign;
        // Triangle with its apex 23 pixels above the centre and a 52-pixel base 20 pixels below,
        // with corners rounded by 5.
        sign.addTriangle (c.x, c.y - 23.0f, c.x + 26.0f, c.y + 20.0f, c.x - 26.0f, c.y + 20.0f);
        sign = sign.createPathWithRoundedCorners (5.0f);
        g.setGradientFill (
            ColourGradient::vertical (Colour (0xfffac45a), c.y - 23.0f, Colour (0xffe8892a), c.y + 20.0f));
        g.fillPath (sign);
        g.setColour (Colours::black.withAlpha (0.5f));
        g.strokePath (sign, PathStrokeType (1.0f));
        g.setColour (Colour (0xff1a1a1c));
        // An exclamation mark: a rounded bar just above the centre and a dot below it.
        g.fillRoundedRectangle (Rectangle<float> (4.6f, 17.0f).withCentre (c.translated (0.0f, -1.5f)), 2.3f);
        g.fillEllipse (Rectangle<float> (5.4f, 5.4f).withCentre (c.translated (0.0f, 12.5f)));
    }
    else
    {
        const auto disc = Rectangle<float> (46.0f, 46.0f).withCentre (c);
        g.setGradientFill (ColourGradient::vertical (Colour (0xfff25a44), disc.getY(), Colour (0xffbf2a1e),
                                                     disc.getBottom()));
        g.fillEllipse (disc);
        g.setColour (Colours::black.withAlpha (0.5f));
        g.drawEllipse (disc.reduced (0.5f), 1.0f);
        // Two 20-pixel strokes through the centre at 45 and 135 degrees form the white cross.
        for (float a : {45.0f, 135.0f})
            strokeLine (g, polar (c, 10.0f, degrees (a)), polar (c, 10.0f, degrees (a + 180.0f)), 5.0f,
                        Colours::white);
    }
    return image;
}

Image ArtworkPainter::browserBackground() const
{
    // The box spans x 6 to 319 and y 6 to 468. The title band ends at y 72, where the groove marks
    // its lower edge.
    auto image = dialogImage ({6.0f, 6.0f, 313.0f, 462.0f}, 72.0f);
    Graphics g (image);
    groove (g, 14.0f, 311.0f, 72.0f);

    // The list frame is one pixel larger than the list area on each side, so its black border lies
    // just outside it.
    const auto list = layout::browserList.toFloat().expanded (1.0f);
    g.setColour (Colour (0xff141517));
    g.fillRoundedRectangle (list, 3.0f);
    g.setColour (Colours::black);
    g.drawRoundedRectangle (list.reduced (0.5f), 3.0f, 1.0f);
    return image;
}

Image ArtworkPainter::browserTitle() const
{
    // Only the title text, on a transparent image, to be laid over the browser background.
    auto image = rgbaImage (325, 500);
    Graphics g (image);
    text (g, fonts_.bold (17.0f).withExtraKerningFactor (0.12f), "SAVE PRESET AS",
          {6.0f, 18.0f, 313.0f, 22.0f}, palette::print);
    text (g, fonts_.regular (11.0f), "Choose a folder, then type the preset name",
          {6.0f, 42.0f, 313.0f, 16.0f}, palette::printDim);
    return image;
}

Image ArtworkPainter::aboutPicture() const
{
    auto image = rgbaImage (325, 500);
    Graphics g (image);
    paintEnclosure (g, {0.0f, 0.0f, 325.0f, 500.0f}, 10.0f);
    g.setColour (palette::accent);
    g.fillRoundedRectangle (Rectangle<float> (12.0f, 1.0f, 301.0f, 3.0f), 1.5f);

    // The large wordmark is fitted to 250 pixels of width, with 58 as the ceiling.
    const float h = fonts_.fitHeight (true, {"Tarquel"}, {250.0f}, 58.0f);
    const auto wordmark = fonts_.bold (h).withExtraKerningFactor (-0.02f);
    text (g, wordmark, "Tarquel", {0.0f, 34.0f, 325.0f, h + 2.0f}, Colours::black.withAlpha (0.6f));
    text (g, wordmark, "Tarquel", {0.0f, 32.0f, 325.0f, h + 2.0f}, palette::print);
    text (g, fonts_.bold (20.0f).withExtraKerningFactor (0.35f), "VR5812",
          {0.0f, 32.0f + h + 2.0f, 325.0f, 24.0f}, palette::accent);

    // Caption for the version line the panel writes at (150, 133): same baseline, right-aligned.
    g.setFont (fonts_.bold (9.0f).withExtraKerningFactor (0.15f));
    g.setColour (palette::printDim);
    // Right-justified to end at x 148, 2 pixels left of where the version text starts. Baseline
    // 145 falls within the version line's band at y 133 to 149.
    g.drawSingleLineText ("VERSION", 148, 145, Justification::right);

    groove (g, 40.0f, 285.0f, 160.0f);

    const Point<float> c (162.5f, 275.0f);
    paintScale (g, c, 82.0f, 92.0f, 2.0f);
    // The numbers 0 to 10 sit at radius 103, outside the tick ring at 82 to 92, on the same angles
    // as the ticks.
    for (int i = 0; i <= 10; ++i)
    {
        const auto p = polar (c, 103.0f, knobAngle ((float)i / 10.0f));
        text (g, fonts_.bold (10.0f), String (i), Rectangle<float> (20.0f, 12.0f).withCentre (p),
              palette::printDim);
    }
    // knobAngle(0.8) = -150 + 240 = 90 degrees, so the showcase knob points to 3 o'clock.
    paintKnob (g, c, 70.0f, knobAngle (0.8f), 48);

    text (g, fonts_.regular (11.0f),
          String::fromUTF8 ("Classic \xc2\xb7 Heavy \xc2\xb7 Lead \xc2\xb7 Metal \xc2\xb7 Pro"),
          {0.0f, 392.0f, 325.0f, 14.0f}, palette::printDim);
    groove (g, 40.0f, 285.0f, 418.0f);
    text (g, fonts_.bold (13.0f).withExtraKerningFactor (0.3f), "VORNEL", {0.0f, 430.0f, 325.0f, 16.0f},
          palette::print);
    text (g, fonts_.regular (10.0f), "Click anywhere to close", {0.0f, 468.0f, 325.0f, 14.0f},
          palette::printDim.withAlpha (0.8f));
    return image;
}

std::vector<ArtworkAsset> ArtworkPainter::paintAll() const
{
    // arrow(true) gives a label painter for a triangle pointing left, arrow(false) one pointing
    // right, both centred on the key.
    const auto arrow = [] (bool left)
    {
        return [left] (Graphics& g, Rectangle<float> key, Colour colour)
        {
            const auto c = key.getCentre();
            Path p;
            if (left)
                p.addTriangle (c.x - 4.5f, c.y, c.x + 3.5f, c.y - 5.5f, c.x + 3.5f, c.y + 5.5f);
            else
                p.addTriangle (c.x + 4.5f, c.y, c.x - 3.5f, c.y - 5.5f, c.x - 3.5f, c.y + 5.5f);
            g.setColour (colour);
            g.fillPath (p.createPathWithRoundedCorners (1.0f));
        };
    };
    const auto fileLabel = [this] (Graphics& g, Rectangle<float> key, Colour colour)
    {
        const auto font = fonts_.bold (11.0f).withExtraKerningFactor (0.1f);
        const float w = font.getStringWidthFloat ("FILE");
        // The text and triangle are centred as one group: the triangle starts 5 pixels after the
        // text and is 7 wide. The text area gets 2 extra pixels so the word is not clipped.
        const float x = key.getCentreX() - (w + 11.0f) * 0.5f;
        text (g, font, "FILE", {x, key.getY(), w + 2.0f, key.getHeight()}, colour,
              Justification::centredLeft);
        Path p;
        const float tx = x + w + 5.0f, ty = key.getCentreY() - 1.5f;
        // A small downward-pointing triangle, 7 wide and 4 tall, just right of the word.
        p.addTriangle (tx, ty, tx + 7.0f, ty, tx + 3.5f, ty + 4.0f);
        g.setColour (colour);
        g.fillPath (p);
    };
    const auto copyLabel = [this] (const String& s)
    {
        // Captures the string by value, so each returned painter keeps its own label.
        return [this, s] (Graphics& g, Rectangle<float> key, Colour colour)
        { text (g, fonts_.bold (10.0f).withExtraKerningFactor (0.06f), s, key, colour); };
    };

    std::vector<ArtworkAsset> assets;
    const auto add = [&assets] (const char* name, Image image) {
        assets.push_back ({name, std::move (image)});
    };

    // The face itself is emitted as the background image. Every strip below copies its own region
    // of it.
    add ("background.png", face_);
    add ("file_button.png", keyStrip (layout::fileButton, fileLabel));
    add ("preset_previous.png", keyStrip (layout::presetDec, arrow (true)));
    add ("preset_next.png", keyStrip (layout::presetInc, arrow (false)));
    add ("input_meter.png", meterStrip());
    add ("clip_light.png", clipLightStrip());
    add ("ab_switch.png", abSwitchStrip());
    // Both copy buttons use the same abCopy bounds and differ only in their label.
    add ("ab_copy_a_to_b.png",
         keyStrip (layout::abCopy, copyLabel (String::fromUTF8 ("COPY A \xe2\x96\xb8 B"))));
    add ("ab_copy_b_to_a.png",
         keyStrip (layout::abCopy, copyLabel (String::fromUTF8 ("COPY B \xe2\x96\xb8 A"))));
    add ("footswitch.png", footswitchStrip());
    add ("knob_input_volume.png", knobStrip (layout::inputVolKnob, 14.5f));
    add ("knob_dry_wet.png", knobStrip (layout::dryWetKnob, 14.5f));
    add ("knob_distortion.png", knobStrip (layout::distortionKnob, 33.0f));
    add ("knob_tone.png", knobStrip (layout::toneKnob, 33.0f));
    add ("knob_level.png", knobStrip (layout::levelKnob, 33.0f));
    add ("type_selector.png", typeSelectorStrip());
    add ("oversampling_1x.png", oversamplingStrip (0));
    add ("oversampling_2x.png", oversamplingStrip (1));
    add ("oversampling_4x.png", oversamplingStrip (2));
    add ("oversampling_8x.png", oversamplingStrip (3));

    // The dialog, alert, browser and about images follow, all sized for the panels that cover the
    // editor.
    add ("panel_background.png", panelBackground());
    add ("alert_warning.png", alertOverlay (true));
    add ("alert_error.png", alertOverlay (false));
    add ("button_ok.png", dialogButtonStrip ("OK"));
    add ("button_cancel.png", dialogButtonStrip ("CANCEL"));
    add ("button_save.png", dialogButtonStrip ("SAVE"));
    add ("button_new_folder.png", dialogButtonStrip ("NEW FOLDER"));
    add ("browser_background.png", browserBackground());
    add ("browser_title_save_as.png", browserTitle());
    add ("about.png", aboutPicture());
    return assets;
}
