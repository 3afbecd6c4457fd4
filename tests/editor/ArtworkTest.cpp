/*
 * Checks the PNGs compiled into the artwork binary data against a table of expected sizes, frame
 * counts and pixel formats. Each entry is checked twice: once through its raw IHDR header bytes,
 * and again after JUCE decodes it. The set of compiled resource names must equal the table's names
 * exactly. Separate checks require the full backgrounds to be opaque everywhere and the overlay
 * layers to be transparent near a corner.
 */
#include <TarquelArtwork.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
// Multi-frame images are vertical strips of equal frames; for example 4242 / 101 gives 42 rows per
// knob frame.
struct ExpectedImage
{
    const char* resource; // binary-data name of the PNG
    int width;
    int height;
    int frames;
    bool alpha; // RGBA (colour type 6) rather than RGB (colour type 2)
};

// Sizes, frame counts and pixel formats the editor and its panels rely on.
const ExpectedImage expectedImages[] = {
    {"background_png", 325, 500, 1, true},
    {"file_button_png", 58, 52, 2, false},
    {"preset_previous_png", 29, 52, 2, false},
    {"preset_next_png", 29, 52, 2, false},
    {"input_meter_png", 70, 176, 11, false},
    {"clip_light_png", 7, 32, 2, false},
    {"ab_switch_png", 62, 46, 2, false},
    {"ab_copy_a_to_b_png", 75, 50, 2, false},
    {"ab_copy_b_to_a_png", 75, 50, 2, false},
    {"footswitch_png", 90, 396, 4, false},
    {"knob_input_volume_png", 41, 4242, 101, false},
    {"knob_dry_wet_png", 41, 4242, 101, false},
    {"knob_distortion_png", 96, 9595, 101, false},
    {"knob_tone_png", 96, 9595, 101, false},
    {"knob_level_png", 96, 9595, 101, false},
    {"type_selector_png", 113, 625, 5, false},
    {"oversampling_1x_png", 21, 28, 2, false},
    {"oversampling_2x_png", 21, 28, 2, false},
    {"oversampling_4x_png", 21, 28, 2, false},
    {"oversampling_8x_png", 21, 28, 2, false},
    {"panel_background_png", 325, 500, 1, true},
    {"alert_warning_png", 326, 500, 1, true},
    {"alert_error_png", 325, 500, 1, true},
    {"button_ok_png", 132, 102, 2, false},
    {"button_cancel_png", 132, 102, 2, false},
    {"button_save_png", 132, 102, 2, false},
    {"button_new_folder_png", 132, 102, 2, false},
    {"browser_background_png", 325, 500, 1, true},
    {"browser_title_save_as_png", 325, 500, 1, true},
    {"about_png", 325, 500, 1, true},
};

// GoogleTest calls this to print a parameter in failure messages, so only the resource name is
// shown.
void PrintTo (const ExpectedImage& e, std::ostream* os)
{
    *os << e.resource;
}

struct Resource
{
    const unsigned char* data = nullptr;
    int size = 0;
};

Resource resource (const char* name)
{
    Resource r;
    // The size is returned through the reference argument; a null pointer is what the test reads
    // as "not compiled in".
    r.data = reinterpret_cast<const unsigned char*> (Artwork::getNamedResource (name, r.size));
    return r;
}

juce::Image decode (const Resource& r)
{
    // An undecodable resource yields an invalid Image, which the test checks with isValid.
    return juce::ImageFileFormat::loadFrom (r.data, (size_t)r.size);
}

uint32_t bigEndian32 (const unsigned char* p)
{
    // PNG stores its integers big-endian; for example the bytes 00 00 01 45 give 325.
    return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | uint32_t (p[3]);
}

// Frame k starts at row k * frameHeight, and pixels must match exactly, with no tolerance.
bool framesEqual (const juce::Image& strip, int frameHeight, int a, int b)
{
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < strip.getWidth(); ++x)
            if (strip.getPixelAt (x, a * frameHeight + y) != strip.getPixelAt (x, b * frameHeight + y))
                return false;
    return true;
}

class CompiledArtwork : public testing::TestWithParam<ExpectedImage>
{
};
} // namespace

TEST_P (CompiledArtwork, HeaderSizeFramesAndFormatMatch)
{
    const auto& expected = GetParam();
    const auto r = resource (expected.resource);
    ASSERT_NE (r.data, nullptr) << expected.resource << " is not compiled in";

    // The PNG header itself: signature, IHDR first, 8 bits per channel, RGB or RGBA, not interlaced.
    ASSERT_GT (r.size, 33);
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_EQ (0, std::memcmp (r.data, signature, sizeof (signature)));
    // After the 8-byte signature come the chunk's 4-byte length and then its type. Width and
    // height follow at 16 and 20, bit depth at 24, colour type at 25 and interlace at 28, with the
    // CRC ending at byte 33, which the size check covers.
    EXPECT_EQ (0, std::memcmp (r.data + 12, "IHDR", 4));
    EXPECT_EQ (bigEndian32 (r.data + 16), (uint32_t)expected.width);
    EXPECT_EQ (bigEndian32 (r.data + 20), (uint32_t)expected.height);
    EXPECT_EQ (r.data[24], 8) << "bit depth";
    EXPECT_EQ (r.data[25], expected.alpha ? 6 : 2) << "colour type";
    EXPECT_EQ (r.data[28], 0) << "interlace";

    const auto image = decode (r);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), expected.width);
    EXPECT_EQ (image.getHeight(), expected.height);
    EXPECT_EQ (image.getHeight() % expected.frames, 0) << "frames must divide the height exactly";
    EXPECT_EQ (image.hasAlphaChannel(), expected.alpha);

    // Every state of a control must look different from its opposite end.
    if (expected.frames > 1)
    {
        // Only the first and last frames are compared; for the footswitch, frames 0 and 3 of 99
        // rows each.
        EXPECT_FALSE (framesEqual (image, image.getHeight() / expected.frames, 0, expected.frames - 1));
    }
}

// Each test case is named after its resource, whose letters and underscores are valid in test
// names.
INSTANTIATE_TEST_SUITE_P (Artwork, CompiledArtwork, testing::ValuesIn (expectedImages),
                          [] (const testing::TestParamInfo<ExpectedImage>& param)
                          { return std::string (param.param.resource); });

TEST (CompiledArtwork, HoldsExactlyTheListedImages)
{
    std::set<std::string> compiled;
    for (int i = 0; i < Artwork::namedResourceListSize; ++i)
        compiled.insert (Artwork::namedResourceList[i]);

    std::set<std::string> listed;
    for (const auto& e : expectedImages)
        listed.insert (e.resource);

    // Comparing sets reports resources that are compiled but not listed as well as listed ones
    // that are missing.
    EXPECT_EQ (compiled, listed);
}

TEST (CompiledArtwork, BackgroundsAreOpaqueAndPanelsLeaveTheirFieldTransparent)
{
    // The editor paints its background with no fill beneath, and the about picture covers the editor.
    for (auto name : {"background_png", "about_png"})
    {
        const auto image = decode (resource (name));
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << name << " at " << x << ", " << y;
    }

    // Panels let the editor show through around their box; overlays are clear outside their sign or title.
    const struct
    {
        const char* name;
        bool fullyClearField;
    } layers[] = {{"panel_background_png", false},
                  {"browser_background_png", false},
                  {"alert_warning_png", true},
                  {"alert_error_png", true},
                  {"browser_title_save_as_png", true}};
    for (const auto& layer : layers)
    {
        const auto image = decode (resource (layer.name));
        // The pixel sampled is one in from the left edge and one up from the bottom. A fully clear
        // field needs alpha 0 there; a panel only needs it below 255.
        const auto corner = image.getPixelAt (1, image.getHeight() - 2).getAlpha();
        if (layer.fullyClearField)
            EXPECT_EQ (corner, 0) << layer.name;
        else
            EXPECT_LT (corner, 255) << layer.name;

        int opaque = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                opaque += image.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;
        // Requiring more than 200 fully opaque pixels catches a layer that decodes but is blank.
        EXPECT_GT (opaque, 200) << layer.name << " draws nothing";
    }
}
