#include "UserData.h"

#include "common/SafeWrite.h"

#include "ui/design/Palette.h"
#include "common/DocumentsFolder.h"
#include "common/ProductInfo.h"

namespace ziv
{
namespace
{
constexpr const char* themeFileName = "theme.txt";
}

juce::File userDataFolder()
{
    // Without a Documents folder there is no safe place: reads find nothing, writes fail.
    const auto documents = documentsFolder();
    if (documents == juce::File())
        return {};

    const auto folder = documents.getChildFile (product::makerFolder).getChildFile (product::familyFolder);
    // Does no harm when the folder already exists, so it can run on every call.
    folder.createDirectory();
    return folder;
}

void loadTheme()
{
    const auto folder = userDataFolder();
    if (folder == juce::File())
        return;

    const auto file = folder.getChildFile (themeFileName);
    // A missing file leaves the theme as it was; an existing one with anything but "light" selects
    // dark.
    if (file.existsAsFile())
        lightTheme.store (file.loadFileAsString().trim().equalsIgnoreCase ("light"));
}

void saveTheme()
{
    const auto folder = userDataFolder();
    if (folder != juce::File())
    {
        // Written as every other file is: whole, or not at all (a full disk keeps the last theme).
        const juce::String text (lightTheme.load() ? "light" : "dark");
        SafeWrite::writeWhole (folder.getChildFile (themeFileName), text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}
} // namespace ziv
