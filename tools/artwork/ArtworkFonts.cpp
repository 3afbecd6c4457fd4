/*
 * Loads the regular and bold typefaces straight from font files in one folder and hands out fonts
 * of any height built from them. load must succeed before regular, bold or fitHeight are used,
 * since those wrap the stored typeface pointers. fitHeight builds trial fonts through regular or
 * bold and searches downward from a ceiling for one height shared by several texts.
 */
#include "ArtworkFonts.h"

namespace
{
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    // A file that cannot be read or is empty yields a null pointer, which load reports as failure.
    if (!file.loadFileAsData (data) || data.getSize() == 0)
        return {};
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}
} // namespace

bool ArtworkFonts::load (const juce::File& folder, juce::String& error)
{
    const auto regularFile = folder.getChildFile ("DejaVuSans.ttf");
    const auto boldFile = folder.getChildFile ("DejaVuSans-Bold.ttf");
    regular_ = loadTypeface (regularFile);
    bold_ = loadTypeface (boldFile);

    // Both typefaces are loaded before the check, so the error message names both paths even when
    // only one is missing.
    if (regular_ == nullptr || bold_ == nullptr)
    {
        error = "cannot read " + regularFile.getFullPathName() + " and " + boldFile.getFullPathName() +
                " (install the Debian package fonts-dejavu-core)";
        return false;
    }
    return true;
}

juce::Font ArtworkFonts::regular (float height) const
{
    return juce::Font (regular_).withHeight (height);
}

juce::Font ArtworkFonts::bold (float height) const
{
    return juce::Font (bold_).withHeight (height);
}

float ArtworkFonts::fitHeight (bool useBold, const juce::StringArray& texts, const juce::Array<float>& widths,
                               float maxHeight) const
{
    // Tries maxHeight, then 0.25 less each step, down to just above 4; e.g. 12.5 tries 12.5,
    // 12.25, 12.0 and so on. When nothing fits it returns the floor of 4. widths is indexed by the
    // text index, so it needs at least as many entries as texts.
    for (float h = maxHeight; h > 4.0f; h -= 0.25f)
    {
        const auto font = useBold ? bold (h) : regular (h);
        bool fits = true;
        for (int i = 0; i < texts.size(); ++i)
            fits = fits && font.getStringWidthFloat (texts[i]) <= widths[i];
        if (fits)
            return h;
    }
    return 4.0f;
}
