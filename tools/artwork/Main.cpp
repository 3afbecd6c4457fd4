// TarquelArtworkGenerator: draws the editor's artwork.
//
//   TarquelArtworkGenerator [--fonts DIR] --write DIR     write every PNG into DIR
//   TarquelArtworkGenerator [--fonts DIR] --check DIR     exit 1 unless DIR holds exactly these PNGs, byte
//   for byte TarquelArtworkGenerator [--fonts DIR] --preview DIR OUT   composite the PNGs in DIR into review
//   pictures in OUT
//
// Fonts default to the DejaVu files of the Debian package fonts-dejavu-core.

#include "ArtworkPainter.h"
#include "ArtworkPreview.h"

#include <iostream>

using namespace juce;

namespace
{
// Both modes go through this encoder, so a check compares exactly the bytes a write would store.
MemoryBlock encodePng (const Image& image)
{
    MemoryBlock data;
    MemoryOutputStream out (data, false);
    PNGImageFormat png;
    png.writeImageToStream (image, out);
    // Flushed so the block holds the complete PNG before it is returned and compared.
    out.flush();
    return data;
}

int usage()
{
    std::cerr
        << "usage: TarquelArtworkGenerator [--fonts DIR] (--write DIR | --check DIR | --preview DIR OUT)\n";
    // Exit code 2 marks bad arguments, kept apart from 1 for failed writes or checks.
    return 2;
}

// Every painted asset is written or compared, then the folder is scanned for PNGs the painter did
// not name; returns 0 only if nothing failed.
int writeOrCheck (const ArtworkFonts& fonts, const File& folder, bool check)
{
    const auto assets = ArtworkPainter (fonts).paintAll();
    int failures = 0;
    StringArray names;
    for (const auto& asset : assets)
    {
        names.add (asset.fileName);
        const auto data = encodePng (asset.image);
        const auto file = folder.getChildFile (asset.fileName);
        if (check)
        {
            MemoryBlock committed;
            // A missing or unreadable file counts as a difference, just like differing bytes.
            if (!file.loadFileAsData (committed) || committed != data)
            {
                std::cerr << "differs from the generator: " << file.getFullPathName() << "\n";
                ++failures;
            }
        }
        else if (!file.replaceWithData (data.getData(), data.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ++failures;
        }
    }

    // The scan is not recursive; in write mode a stray PNG is only reported, since nothing deletes
    // it, while in check mode each one fails.
    for (const auto& file : folder.findChildFiles (File::findFiles, false, "*.png"))
        if (!names.contains (file.getFileName()))
        {
            std::cerr << "not made by the generator: " << file.getFullPathName() << "\n";
            failures += check ? 1 : 0;
        }

    if (failures == 0)
        std::cout << (check ? "checked " : "wrote ") << assets.size() << " images in "
                  << folder.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;

    StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (String::fromUTF8 (argv[i]));

    File fontFolder ("/usr/share/fonts/truetype/dejavu");
    // --fonts may sit anywhere; it and its value are removed so the mode arguments start at index
    // 0, but a trailing --fonts without a value stays and falls through to usage.
    if (const int i = args.indexOf ("--fonts"); i >= 0 && i + 1 < args.size())
    {
        fontFolder = File::getCurrentWorkingDirectory().getChildFile (args[i + 1]);
        args.removeRange (i, 2);
    }

    ArtworkFonts fonts;
    String error;
    // Fonts are loaded before the mode is checked, so a missing font folder exits 1 even for bad
    // arguments.
    if (!fonts.load (fontFolder, error))
    {
        std::cerr << error << "\n";
        return 1;
    }

    const auto cwd = File::getCurrentWorkingDirectory();
    if (args.size() == 2 && (args[0] == "--write" || args[0] == "--check"))
    {
        const auto folder = cwd.getChildFile (args[1]);
        // The output folder must already exist; it is never created.
        if (!folder.isDirectory())
        {
            std::cerr << "not a folder: " << folder.getFullPathName() << "\n";
            return 1;
        }
        return writeOrCheck (fonts, folder, args[0] == "--check");
    }

    if (args.size() == 3 && args[0] == "--preview")
    {
        const auto out = cwd.getChildFile (args[2]);
        if (!renderArtworkPreview (cwd.getChildFile (args[1]), out, fonts, error))
        {
            std::cerr << error << "\n";
            return 1;
        }
        std::cout << "preview written to " << out.getFullPathName() << "\n";
        return 0;
    }

    // Any other argument count or mode prints the usage and returns 2.
    return usage();
}
