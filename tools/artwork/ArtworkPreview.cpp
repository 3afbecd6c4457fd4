/*
 * Renders preview pictures of the editor from a folder of finished PNG artwork so the strips and
 * panels can be checked by eye. Artwork loads each file on first request by name and records the
 * names that fail to load. renderEditor composites the background and every film-strip control for
 * one EditorState, and overEditor paints a dialog, browser or about panel onto a copy of such an
 * editor. renderArtworkPreview first renders every picture, then refuses to write anything if any
 * artwork was missing, and otherwise writes a combined sheet, a strip sheet and each picture at 1x
 * and 2x.
 */
#include "ArtworkPreview.h"

#include "ArtworkLayout.h"

#include <map>

using namespace juce;

namespace
{
// Cache of images keyed by file name inside one folder, filled lazily by operator[].
class Artwork
{
public:
    explicit Artwork (const File& folder)
        : folder_ (folder)
    {
    }

    // images_[name] default-constructs an invalid Image on first access, which triggers the load.
    // A failed load leaves an invalid entry, so each later lookup retries the load and still
    // returns an invalid image. The returned reference points into a std::map, so it stays valid
    // while other names are inserted.
    const Image& operator[] (const String& name)
    {
        auto& image = images_[name];
        if (!image.isValid())
        {
            image = ImageFileFormat::loadFrom (folder_.getChildFile (name));
            // addIfNotAlreadyThere keeps each failing name once, even though a missing file is
            // retried on every lookup.
            if (!image.isValid())
                missing_.addIfNotAlreadyThere (name);
        }
        return image;
    }

    // Names that were requested but could not be loaded. It is only complete after every picture
    // that uses artwork has been rendered.
    const StringArray& missing() const { return missing_; }

private:
    File folder_;
    std::map<String, Image> images_;
    StringArray missing_;
};

// Film-strip rule: frame k of n, drawn scaled into the destination.
void drawFrame (Graphics& g, const Image& strip, int frames, int k, Rectangle<int> dest)
{
    if (!strip.isValid())
        return;
    // Frames are stacked vertically with equal height, found by integer division. For a
    // 1010-pixel-tall strip with 101 frames, fh is 10, and k = 62 reads source rows 620 to 629.
    // frames must be nonzero, and k must lie in 0..frames-1 to stay inside the strip.
    const int fh = strip.getHeight() / frames;
    g.drawImage (strip, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), 0, k * fh,
                 strip.getWidth(), fh);
}

int knobFrame (float value)
{
    // Maps a 0..1 value onto frames 0..100 of the 101-frame knob strips; 0.62 gives frame 62.
    // Values outside 0..1 would select a frame outside the strip.
    return roundToInt (value * 100.0f);
}

// Filled by positional brace initialisation in renderArtworkPreview, so reordering these fields
// changes which value lands where. meter is a frame of the 11-frame meter (0..10), type a frame of
// the 5-frame selector, and oversampling the index of the lit LED (0..3).
struct EditorState
{
    String preset;
    float inputVol, distortion, tone, level, dryWet;
    int type, oversampling, meter;
    bool clip, channelB, effectOn, footPressed, filePressed, copyPressed, previousPressed;
};

Image renderEditor (Artwork& art, const ArtworkFonts& fonts, const EditorState& s)
{
    // Transparent 325x500 canvas; the background drawn first at 0,0 covers it, and later layers
    // are drawn over that.
    Image image (Image::ARGB, 325, 500, true);
    Graphics g (image);
    g.drawImageAt (art["background.png"], 0, 0);
    drawFrame (g, art["file_button.png"], 2, s.filePressed ? 1 : 0, layout::fileButton);
    drawFrame (g, art["preset_previous.png"], 2, s.previousPressed ? 1 : 0, layout::presetDec);
    drawFrame (g, art["preset_next.png"], 2, 0, layout::presetInc);
    g.setColour (Colours::black);
    g.setFont (fonts.regular (15.0f));
    // The preset name is text drawn over the background rather than artwork, so it goes in black
    // with the same 15-pixel regular font the panels use.
    g.drawText (s.preset, layout::presetName.reduced (5, 1), Justification::centredLeft, true);
    drawFrame (g, art["input_meter.png"], 11, s.meter, layout::inputMeter);
    drawFrame (g, art["clip_light.png"], 2, s.clip ? 1 : 0, layout::inputPeak);
    drawFrame (g, art["ab_switch.png"], 2, s.channelB ? 1 : 0, layout::abButton);
    // The copy button's artwork depends on the active channel: while channel B is shown, the
    // B-to-A strip is drawn.
    drawFrame (g, art[s.channelB ? "ab_copy_b_to_a.png" : "ab_copy_a_to_b.png"], 2, s.copyPressed ? 1 : 0,
               layout::abCopy);
    // Four-frame footswitch: pressed adds 1 and effect on adds 2. Effect on and released gives
    // frame 2; effect off and pressed gives frame 1.
    drawFrame (g, art["footswitch.png"], 4, (s.footPressed ? 1 : 0) + (s.effectOn ? 2 : 0),
               layout::footswitch);
    drawFrame (g, art["knob_input_volume.png"], 101, knobFrame (s.inputVol), layout::inputVolKnob);
    drawFrame (g, art["knob_distortion.png"], 101, knobFrame (s.distortion), layout::distortionKnob);
    drawFrame (g, art["knob_tone.png"], 101, knobFrame (s.tone), layout::toneKnob);
    drawFrame (g, art["knob_level.png"], 101, knobFrame (s.level), layout::levelKnob);
    drawFrame (g, art["knob_dry_wet.png"], 101, knobFrame (s.dryWet), layout::dryWetKnob);
    drawFrame (g, art["type_selector.png"], 5, s.type, layout::typeSelector);
    const char* leds[] = {"oversampling_1x.png", "oversampling_2x.png", "oversampling_4x.png",
                          "oversampling_8x.png"};
    // Only the LED whose index equals s.oversampling shows its lit frame 1. An oversampling value
    // outside 0..3 leaves all four unlit.
    for (int i = 0; i < 4; ++i)
        drawFrame (g, art[leds[i]], 2, i == s.oversampling ? 1 : 0, layout::oversamplingLed (i));
    return image;
}

// The white label text the panels draw over their artwork (the framework label's 15-pixel font).
void labelText (Graphics& g, const ArtworkFonts& fonts, const String& s, Rectangle<int> area, Justification j)
{
    g.setColour (Colours::white);
    g.setFont (fonts.regular (15.0f));
    // Inset by 5 by 1 pixels, wraps onto at most 8 lines, and with a minimum horizontal scale of
    // 1.0 the text is never squashed to fit.
    g.drawFittedText (s, area.reduced (5, 1), j, 8, 1.0f);
}

Image overEditor (const Image& editor, const std::function<void (Graphics&)>& paintPanel)
{
    // createCopy gives the panel its own pixels, so painting here never alters the editor image
    // that several panels share.
    Image image = editor.createCopy();
    Graphics g (image);
    paintPanel (g);
    return image;
}

Image scaled (const Image& image, int factor)
{
    Image big (Image::ARGB, image.getWidth() * factor, image.getHeight() * factor, true);
    Graphics g (big);
    // Low resampling quality keeps the 2x enlargement blocky, so single pixels stay visible
    // instead of being smoothed.
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, AffineTransform::scale ((float)factor));
    return big;
}

bool writePng (const Image& image, const File& file)
{
    // FileOutputStream writes after any existing content, so the old file is deleted first to
    // avoid appending a second PNG. The result is false if the stream could not open or the
    // encoder failed.
    file.deleteFile();
    FileOutputStream out (file);
    PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Every frame of the knobs at 0, 25, 50, 75 and 100 per cent and of all the small strips.
Image renderStripSheet (Artwork& art)
{
    // Rows go down the sheet, with y advanced by each row's height plus a small gap. The large
    // knobs show frames 0, 25, 50, 75 and 100; the small knobs show every tenth frame.
    Image sheet (Image::ARGB, 620, 760, true);
    Graphics g (sheet);
    g.fillAll (Colour (0xff101012));
    int y = 10;
    for (auto name : {"knob_distortion.png", "knob_tone.png", "knob_level.png"})
    {
        for (int i = 0; i <= 4; ++i)
            drawFrame (g, art[name], 101, i * 25, {10 + i * 100, y, 96, 95});
        y += 100;
    }
    for (auto name : {"knob_input_volume.png", "knob_dry_wet.png"})
    {
        for (int i = 0; i <= 10; ++i)
            drawFrame (g, art[name], 101, i * 10, {10 + i * 45, y, 41, 42});
        y += 46;
    }
    for (int i = 0; i < 5; ++i)
        drawFrame (g, art["type_selector.png"], 5, i, {10 + i * 118, y, 113, 125});
    y += 130;
    for (int i = 0; i < 4; ++i)
        drawFrame (g, art["footswitch.png"], 4, i, {10 + i * 95, y, 90, 99});
    y += 104;
    for (int i = 0; i <= 10; ++i)
        drawFrame (g, art["input_meter.png"], 11, i, {10 + (i % 6) * 82, y + (i / 6) * 20, 77, 16});
    for (int i = 0; i < 2; ++i)
    {
        drawFrame (g, art["ab_switch.png"], 2, i, {10 + i * 70, y + 44, 62, 23});
        drawFrame (g, art["ab_copy_a_to_b.png"], 2, i, {150 + i * 80, y + 44, 75, 25});
        drawFrame (g, art["ab_copy_b_to_a.png"], 2, i, {310 + i * 80, y + 44, 75, 25});
        drawFrame (g, art["file_button.png"], 2, i, {470 + i * 62, y + 44, 58, 26});
    }
    return sheet;
}
} // namespace

bool renderArtworkPreview (const File& artworkFolder, const File& outputFolder, const ArtworkFonts& fonts,
                           String& error)
{
    // Nothing is loaded yet. Files load as the rendering below first asks for them.
    Artwork art (artworkFolder);
    // Succeeds when the folder already exists; failure returns before any artwork is loaded.
    if (!outputFolder.createDirectory())
    {
        error = "cannot create " + outputFolder.getFullPathName();
        return false;
    }

    // Field order: preset, five knob values, type 2, oversampling index 1, meter frame 7, then
    // clip, channel B, effect on and the four pressed flags.
    const EditorState playing{"Crunch/Warm Lead",
                              0.62f,
                              0.74f,
                              0.41f,
                              0.55f,
                              1.0f,
                              2,
                              1,
                              7,
                              true,
                              false,
                              true,
                              false,
                              false,
                              false,
                              false};
    // Chosen as the opposite of playing for each flag: channel B, effect off, every button
    // pressed, full meter and the last type and LED. Between them the two editors show both frames
    // of every two-state control.
    const EditorState other{"Init", 0.0f,  0.0f, 1.0f,  0.5f, 0.3f, 4,    3,
                            10,     false, true, false, true, true, true, true};
    const auto editorA = renderEditor (art, fonts, playing);
    const auto editorB = renderEditor (art, fonts, other);

    const auto button = [&art] (Graphics& g, const char* name, Rectangle<int> bounds, bool down)
    { drawFrame (g, art[name], 2, down ? 1 : 0, bounds); };

    std::vector<std::pair<String, Image>> pictures;
    pictures.push_back ({"editor-a", editorA});
    pictures.push_back ({"editor-b", editorB});
    pictures.push_back (
        {"alert-overwrite",
         overEditor (editorA,
                     [&] (Graphics& g)
                     {
                         g.drawImageAt (art["panel_background.png"], 0, 0);
                         // Integer arithmetic puts this icon at x = 162 - 163 = -1, while the
                         // error icon below gets 162 - 162 = 0.
                         g.drawImageAt (art["alert_warning.png"], 162 - 326 / 2, layout::alertIconY);
                         labelText (
                             g, fonts,
                             "Are you sure you want to overwrite this preset?\n\n\"Crunch/Warm Lead.tvrp\"",
                             layout::alertText, Justification::centred);
                         button (g, "button_ok.png", layout::alertOk2, false);
                         // Cancel is drawn pressed to show that frame. Two-button alerts use the
                         // alertOk2/alertCancel2 positions; the one-button error alert uses
                         // alertOk1.
                         button (g, "button_cancel.png", layout::alertCancel2, true);
                     })});
    pictures.push_back ({"alert-error", overEditor (editorA,
                                                    [&] (Graphics& g)
                                                    {
                                                        g.drawImageAt (art["panel_background.png"], 0, 0);
                                                        g.drawImageAt (art["alert_error.png"], 162 - 325 / 2,
                                                                       layout::alertIconY);
                                                        labelText (g, fonts,
                                                                   "The user manual could not be found.",
                                                                   layout::alertText, Justification::centred);
                                                        button (g, "button_ok.png", layout::alertOk1, false);
                                                    })});
    pictures.push_back ({"browser-new-folder",
                         overEditor (editorA,
                                     [&] (Graphics& g)
                                     {
                                         g.drawImageAt (art["browser_background.png"], 0, 0);
                                         g.drawImageAt (art["browser_title_save_as.png"], 0, 0);
                                         button (g, "button_new_folder.png", layout::browserNewFolder, false);
                                         button (g, "button_save.png", layout::browserSave, false);
                                         button (g, "button_cancel.png", layout::browserCancel, false);
                                         // The panel background goes over the finished browser, so
                                         // the new-folder prompt appears stacked on top of the
                                         // browser.
                                         g.drawImageAt (art["panel_background.png"], 0, 0);
                                         labelText (g, fonts, "Please enter the name of the new folder:",
                                                    layout::newFolderPrompt, Justification::centred);
                                         g.setColour (Colours::white);
                                         // The text field is a plain white rectangle with black
                                         // text, with no artwork behind it.
                                         g.fillRect (layout::newFolderEditor);
                                         g.setColour (Colours::black);
                                         g.setFont (fonts.regular (15.0f));
                                         g.drawText ("High Gain", layout::newFolderEditor.reduced (4, 0),
                                                     Justification::centredLeft);
                                         button (g, "button_ok.png", layout::alertOk2, false);
                                         button (g, "button_cancel.png", layout::alertCancel2, false);
                                     })});
    pictures.push_back (
        {"browser",
         overEditor (editorA,
                     [&] (Graphics& g)
                     {
                         g.drawImageAt (art["browser_background.png"], 0, 0);
                         g.drawImageAt (art["browser_title_save_as.png"], 0, 0);
                         g.setFont (fonts.regular (14.0f));
                         const char* rows[] = {"Clean", "Crunch", "High Gain", "Init.tvrp", "Lead.tvrp"};
                         for (int i = 0; i < 5; ++i)
                         {
                             // Rows are 20 pixels apart inside the list; row 3 ("Init.tvrp") sits
                             // at the list top plus 64.
                             const Rectangle<int> row (layout::browserList.getX() + 4,
                                                       layout::browserList.getY() + 4 + 20 * i, 292, 20);
                             if (i == 3)
                             {
                                 // The selected row gets a 35 per cent orange fill before its
                                 // text, so the white text stays on top.
                                 g.setColour (Colour (0xfff28c28).withAlpha (0.35f));
                                 g.fillRect (row);
                             }
                             g.setColour (Colours::white);
                             g.drawText (rows[i], row.reduced (6, 0), Justification::centredLeft);
                         }
                         button (g, "button_new_folder.png", layout::browserNewFolder, false);
                         button (g, "button_save.png", layout::browserSave, true);
                         button (g, "button_cancel.png", layout::browserCancel, false);
                         g.setColour (Colour (0xff808080));
                         // A 1-pixel grey outline around the whole 325x500 browser.
                         g.drawRect (0, 0, 325, 500, 1);
                     })});
    pictures.push_back ({"about", overEditor (editorA,
                                              [&] (Graphics& g)
                                              {
                                                  g.drawImageAt (art["about.png"], 0, 0);
                                                  g.setColour (Colours::white);
                                                  g.setFont (fonts.regular (15.0f));
                                                  g.drawText ("1.1.0 (64bit)",
                                                              layout::aboutVersion.reduced (5, 1),
                                                              Justification::bottomLeft);
                                              })});

    // Checked only after every picture has been rendered, because loading happens during
    // rendering. Any missing file stops the run before a single file is written.
    if (!art.missing().isEmpty())
    {
        error = "missing artwork: " + art.missing().joinIntoString (", ");
        return false;
    }

    // One sheet with everything side by side, plus each picture alone at 1x and 2x.
    Image sheet (Image::ARGB, 4 * 335 + 10, 2 * 510 + 10, true);
    {
        // Pictures sit on a 335 by 510 pitch, four per row; picture 5 lands in column 1 of row 1
        // at 345,520. The Graphics lives in its own scope so it is finished before the sheet is
        // written.
        Graphics g (sheet);
        g.fillAll (Colour (0xff3a3a3e));
        for (size_t i = 0; i < pictures.size(); ++i)
            g.drawImageAt (pictures[i].second, 10 + (int)(i % 4) * 335, 10 + (int)(i / 4) * 510);
    }
    // && short-circuits, so after the first failed write the remaining writes are skipped and ok
    // stays false.
    bool ok = writePng (sheet, outputFolder.getChildFile ("sheet.png")) &&
              writePng (renderStripSheet (art), outputFolder.getChildFile ("strips.png"));
    for (const auto& [name, picture] : pictures)
        ok = ok && writePng (picture, outputFolder.getChildFile (name + ".png")) &&
             writePng (scaled (picture, 2), outputFolder.getChildFile (name + "-2x.png"));
    if (!ok)
        error = "cannot write into " + outputFolder.getFullPathName();
    return ok;
}
