/*
 * Maps the small index numbers the panels store to decoded artwork, one switch for button strips
 * and one for alert icons. An index with no case falls to the default and returns an empty,
 * invalid image instead of failing.
 */
#include "editor/dialogs/PanelImages.h"

#include "editor/widgets/ArtworkImage.h"

#include <TarquelArtwork.h>

juce::Image pickButtonImage (int index)
{
    switch (index)
    {
        case 1:
            return loadArtwork (Artwork::button_ok_png, Artwork::button_ok_pngSize);
        case 3:
            return loadArtwork (Artwork::button_cancel_png, Artwork::button_cancel_pngSize);
        case 5:
            return loadArtwork (Artwork::button_save_png, Artwork::button_save_pngSize);
        case 8:
            return loadArtwork (Artwork::button_new_folder_png, Artwork::button_new_folder_pngSize);
        default:
            // Any index outside 1, 3, 5 and 8, including zero and negatives, lands here.
            return {};
    }
}

juce::Image pickAlertIcon (int index)
{
    switch (index)
    {
        case 1:
            return loadArtwork (Artwork::alert_warning_png, Artwork::alert_warning_pngSize);
        case 4:
            return loadArtwork (Artwork::alert_error_png, Artwork::alert_error_pngSize);
        default:
            return {};
    }
}
