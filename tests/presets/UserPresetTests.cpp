/*
 * Drives a PresetManager through saving, loading, listing, stepping, renaming and deleting preset
 * files, and checks the number reader untrusted::parseNumber on its own. Tests either let the
 * manager write a file or put raw text into the presets folder, then compare the parameters, the
 * current preset name and the files on disk. Before an action that must fail, tests set marker
 * values such as the name Kept or air 42, so that any partial effect shows. Steps within a test
 * build on each other, so their order matters.
 */
#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/DiskFull.h"
#include "support/ProcessorFixture.h"

#include "common/UntrustedXml.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
struct UserPresets : ProcessorFixture
{
    // The presets layer alone, on the processor's parameters.
    void SetUp() override
    {
        // The base set-up has to run first, because the manager is built from the processor's
        // parameters and the documents folder.
        ProcessorFixture::SetUp();
        presets = std::make_unique<PresetManager> (processor->parameters, makeFactoryPresets(), "Default", documents);
    }
    void TearDown() override
    {
        // The manager is released before the base tear-down, so it does not outlive the processor
        // whose parameters it was given.
        presets.reset();
        ProcessorFixture::TearDown();
    }
    PresetManager& manager() { return *presets; }
    std::unique_ptr<PresetManager> presets;
    juce::AudioProcessorValueTreeState& state() { return processor->parameters; }

    // Writes the text as UTF-8 with no byte-order mark and with its line ends untouched. An
    // existing file of that name is replaced, so a loop can reuse one name. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    juce::File writePreset (const juce::String& fileName, const juce::String& content)
    {
        const auto f = manager().getPresetsFolder().getChildFile (fileName);
        EXPECT_TRUE (f.replaceWithText (content, false, false, nullptr));
        return f;
    }

    // The children go in as raw text without escaping, so a test can pass unknown or odd elements.
    // A different root gives a file that is well formed but may not be a preset.
    static juce::String presetWith (const juce::String& children, const juce::String& root = "ZIVPRESET")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " product=\"ZIV-OLMA\">" + children + "</" + root + ">\n";
    }

    // Keeps the manager's order and does not sort, so comparing the result with a list checks the
    // order as well as the names.
    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (const auto& f : manager().getUserPresetFiles())
            names.add (f.getFileName());
        return names;
    }
};
} // namespace

// Pins the stored form byte for byte: CRLF line ends, a blank line after the declaration, whole
// numbers with one decimal, and a fixed order of parameters. Trim, bypass, listen and match must
// not appear.
TEST_F (UserPresets, DefaultSaveWritesTheExactFile)
{
    ASSERT_TRUE (manager().saveUserPreset ("Vocal"));
    const auto file = presetsFolder().getChildFile ("Vocal.zivp");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<ZIVPRESET product=\"ZIV-OLMA\">\r\n"
        "  <P id=\"presence\" v=\"40.0\"/>\r\n"
        "  <P id=\"air\" v=\"50.0\"/>\r\n"
        "  <P id=\"silk\" v=\"40.0\"/>\r\n"
        "  <P id=\"mix\" v=\"100.0\"/>\r\n"
        "  <P id=\"clean\" v=\"1.0\"/>\r\n"
        "  <P id=\"stereo\" v=\"0.0\"/>\r\n"
        "</ZIVPRESET>\r\n";
    EXPECT_EQ (bytes.toString().toStdString(), expected);
    EXPECT_EQ (manager().currentPresetName, "Vocal");
}

// The float nearest to 45.3 is 45.29999923706055 when widened to a double. Writing all sixteen
// digits lets a load get back exactly the same float, where a shortened text might not.
TEST_F (UserPresets, FractionalValuesUseSixteenDigits)
{
    setReal (state(), "silk", 45.3f);
    ASSERT_TRUE (manager().saveUserPreset ("Fine"));
    EXPECT_TRUE (presetsFolder().getChildFile ("Fine.zivp").loadFileAsString().contains ("<P id=\"silk\" v=\"45.29999923706055\"/>"));
}

TEST_F (UserPresets, SaveChangeLoadRoundTrip)
{
    setReal (state(), "presence", 63.7f); setReal (state(), "air", 12.1f); setReal (state(), "silk", 99.9f);
    setReal (state(), "mix", 55.5f); setReal (state(), "clean", 0); setReal (state(), "stereo", 1);
    setReal (state(), "trim", 3); setReal (state(), "bypass", 0);
    ASSERT_TRUE (manager().saveUserPreset ("Round"));
    const auto saved = snapshot (*processor);

    // Preset 4 moves every stored parameter away from its saved value, for example presence from
    // 63.7 to 60 and clean from 0 to 1, so a value the load missed would show.
    manager().applyFactoryPreset (4);
    setReal (state(), "trim", -7); setReal (state(), "bypass", 1);
    ASSERT_TRUE (manager().loadUserPreset (presetsFolder().getChildFile ("Round.zivp")));

    auto expected = saved;
    expected["trim"] = -7;  // never stored in presets
    expected["bypass"] = 1;
    EXPECT_EQ (snapshot (*processor), expected);
    EXPECT_EQ (manager().currentPresetName, "Round");
}

TEST_F (UserPresets, LoadingSetsOnlyWhatTheFileLists)
{
    // Each row holds an element, the parameter it touches and the value expected afterwards.
    // Numbers are clamped to the range (150 becomes 100) and snapped to the step (33.33 becomes
    // 33.3), and a switch at 0.5 rounds up to 1. Text without a number and a missing v both count
    // as 0. The tag matches in either case, as the lower-case p shows.
    const std::tuple<const char*, const char*, float> cases[] = {
        { "<P id=\"air\" v=\"150\"/>", "air", 100.0f },
        { "<P id=\"air\" v=\"33.33\"/>", "air", 33.3f },
        { "<P id=\"air\" v=\"-1e30\"/>", "air", 0.0f },
        { "<P id=\"air\" v=\"inf\"/>", "air", 50.0f },  // no finite number: left as it was
        { "<P id=\"air\" v=\"nan\"/>", "air", 50.0f },
        { "<P id=\"air\" v=\"abc\"/>", "air", 0.0f },
        { "<P id=\"air\" v=\"12.5xyz\"/>", "air", 12.5f },
        { "<P id=\"clean\"/>", "clean", 0.0f },
        { "<P id=\"stereo\" v=\"0.5\"/>", "stereo", 1.0f },
        { "<p id=\"presence\" v=\"61\"/>", "presence", 61.0f },
    };
    for (const auto& [element, id, value] : cases)
    {
        // Every case starts from Default, so the snapshot differs from it in one entry at most and
        // a value leaking from the case before would be caught.
        manager().applyFactoryPreset (0);
        auto expected = snapshot (*processor);
        expected[id] = value;
        ASSERT_TRUE (manager().loadUserPreset (writePreset ("Case.zivp", presetWith (element)))) << element;
        EXPECT_EQ (snapshot (*processor), expected) << element;
        EXPECT_EQ (manager().currentPresetName, "Case");
    }
}

// An element is skipped, not treated as an error, when its id is excluded from presets, unknown,
// missing or in the wrong case, or when its tag is not P. The load still succeeds and the preset
// name still changes.
TEST_F (UserPresets, SkipsUnknownAndExcludedIDs)
{
    // Trim 2 and bypass 1 differ from the -12 and 0 in the file, so applying either one would show
    // in the snapshot.
    setReal (state(), "trim", 2); setReal (state(), "bypass", 1);
    const auto before = snapshot (*processor);
    const auto file = writePreset ("Skips.zivp", presetWith ("<P id=\"bypass\" v=\"0\"/><P id=\"trim\" v=\"-12\"/>"
                                                             "<P id=\"volume\" v=\"3\"/><P v=\"3\"/><P id=\"Air\" v=\"3\"/><Q id=\"air\" v=\"3\"/>"));
    EXPECT_TRUE (manager().loadUserPreset (file));
    EXPECT_EQ (snapshot (*processor), before);
    EXPECT_EQ (manager().currentPresetName, "Skips");
}

TEST_F (UserPresets, LowerCaseRootLoadsOtherRootsDoNot)
{
    EXPECT_TRUE (manager().loadUserPreset (writePreset ("lower.zivp", presetWith ("<P id=\"air\" v=\"7\"/>", "zivpreset"))));
    EXPECT_EQ (getReal (state(), "air"), 7.0f);
    // The refused file asks for air 9, so air staying at 7 shows that the root is checked before
    // any value is applied.
    EXPECT_FALSE (manager().loadUserPreset (writePreset ("other.zivp", presetWith ("<P id=\"air\" v=\"9\"/>", "PRESET"))));
    EXPECT_EQ (getReal (state(), "air"), 7.0f);
    EXPECT_EQ (manager().currentPresetName, "lower");
}

TEST_F (UserPresets, BadFilesChangeNothing)
{
    const auto folder = manager().getPresetsFolder();
    juce::MemoryBlock binary;
    // The length 4 is given explicitly because the data starts with a zero byte and would be empty
    // if read as a C string.
    for (int i = 0; i < 4096; ++i)
        binary.append ("\x00\xff\x13\x89", 4);
    const auto binaryFile = folder.getChildFile ("binary.zivp");
    binaryFile.replaceWithData (binary.getData(), binary.getSize());

    // The closing tag is cut off, the extra elements are added and the root is closed again. The
    // result is well formed with a valid root, which leaves its size as the reason to refuse it.
    std::string huge = presetWith ("<P id=\"air\" v=\"1\"/>").upToLastOccurrenceOf ("</ZIVPRESET>", false, false).toStdString();
    for (int i = 0; i < 100000; ++i)
        huge += "<P id=\"nothing\" v=\"0\"/>";  // 2.4 MB
    huge += "</ZIVPRESET>";

    // The declaration with its line break takes 39 characters and the root tag 30, so the first 70
    // characters end just after the "<" of the first P. The root ZIVPRESETS checks that the whole
    // name has to match, not just its beginning.
    const juce::File bad[] = {
        folder.getChildFile ("missing.zivp"),
        writePreset ("empty.zivp", ""),
        binaryFile,
        writePreset ("truncated.zivp", presetWith ("<P id=\"air\" v=\"1\"/>").substring (0, 70)),
        writePreset ("text.zivp", "air=1\npresence=2\n"),
        writePreset ("huge.zivp", juce::String (huge)),
        writePreset ("wrong.zivp", presetWith ("<P id=\"air\" v=\"1\"/>", "ZIVPRESETS")),
        folder,   // a folder, not a file
        juce::File(),
    };
    setReal (state(), "air", 42);
    manager().setCurrentPresetName ("Kept");
    const auto before = snapshot (*processor);
    for (const auto& f : bad)
    {
        EXPECT_FALSE (manager().loadUserPreset (f)) << f.getFileName();
        EXPECT_EQ (snapshot (*processor), before) << f.getFileName();
        EXPECT_EQ (manager().currentPresetName, "Kept") << f.getFileName();
    }
}

TEST_F (UserPresets, SaveNamesAreCleaned)
{
    // Spaces are trimmed before forbidden characters are dropped, so "Mix ?" keeps the space that
    // stood before the question mark. Slashes are dropped and dots stay, which turns
    // "../../escape" into one plain file name inside the folder. For a device name the underscore
    // goes before the first dot: LPT1.mix becomes LPT1_.mix.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "  Lead Vox  ", "Lead Vox.zivp", "Lead Vox" },
        { "A/B: Mix?", "AB Mix.zivp", "AB Mix" },
        { "Mix ?", "Mix .zivp", "Mix " },
        { "..", "...zivp", ".." },
        { "../../escape", "....escape.zivp", "....escape" },
        { "Vocal.take2", "Vocal.take2.zivp", "Vocal.take2" },
        // Names Windows gives to devices, and control characters, which no Windows folder holds.
        { "con", "con_.zivp", "con_" },
        { "LPT1.mix", "LPT1_.mix.zivp", "LPT1_.mix" },
        { "Tab\there", "Tabhere.zivp", "Tabhere" },
    };
    for (const auto& [requested, file, name] : cases)
    {
        ASSERT_TRUE (manager().saveUserPreset (requested)) << requested;
        EXPECT_TRUE (presetsFolder().getChildFile (file).existsAsFile()) << requested;
        EXPECT_EQ (manager().currentPresetName, juce::String (name)) << requested;
    }
    // Nothing was written anywhere but the presets folder.
    EXPECT_EQ (documents.findChildFiles (juce::File::findFiles, true).size(), (int) std::size (cases));
    // The dot in the name is not taken for an extension: .zivp is added after take2 instead of
    // replacing it.
    EXPECT_TRUE (listedNames().contains ("Vocal.take2.zivp"));
}

TEST_F (UserPresets, APresetSavedUnderADeviceNameBeforeStillOpensAndSavesInPlace)
{
    // An earlier version saved "Aux" as it was typed.
    ASSERT_TRUE (manager().saveUserPreset ("Aux keep"));
    // The file is renamed on disk because saving under "Aux" directly would add an underscore, as
    // it does for "con" above.
    ASSERT_TRUE (presetsFolder().getChildFile ("Aux keep.zivp").moveFileTo (presetsFolder().getChildFile ("Aux.zivp")));

    EXPECT_TRUE (manager().isUserPresetName ("Aux"));
    EXPECT_EQ (manager().getUserPresetFile ("Aux"), presetsFolder().getChildFile ("Aux.zivp"));
    ASSERT_TRUE (manager().saveUserPreset ("Aux"));
    // A single entry shows that the save reused the existing file and did not put an Aux_.zivp
    // beside it.
    EXPECT_EQ (listedNames(), juce::StringArray ("Aux.zivp"));
}

// A name can end up empty by trimming, by dropping forbidden characters, or by both as in " <> ".
// In each case neither a file nor the current name may change.
TEST_F (UserPresets, NamesWithNothingLeftSaveNothing)
{
    manager().setCurrentPresetName ("Kept");
    for (const char* name : { "", "   ", "?*:|", " <> " })
        EXPECT_FALSE (manager().saveUserPreset (name)) << name;
    EXPECT_TRUE (listedNames().isEmpty());
    EXPECT_EQ (manager().currentPresetName, "Kept");
}

TEST_F (UserPresets, SavingTwiceKeepsOneFileWithTheSecondValues)
{
    setReal (state(), "air", 10);
    ASSERT_TRUE (manager().saveUserPreset ("Twice"));
    setReal (state(), "air", 20);
    ASSERT_TRUE (manager().saveUserPreset ("Twice"));
    EXPECT_EQ (listedNames(), juce::StringArray ("Twice.zivp"));
    // Only air can be written as 20.0 here, since the other stored parameters are still at their
    // defaults of 40, 40, 100, 1 and 0.
    EXPECT_TRUE (presetsFolder().getChildFile ("Twice.zivp").loadFileAsString().contains ("v=\"20.0\""));
}

TEST_F (UserPresets, FailedSaveKeepsTheEarlierFileAndName)
{
    const auto file = presetsFolder().getChildFile ("Kept.zivp");
    // Saves air 10 as Kept, then changes both the current name and air before running a save that
    // has to fail. The old text, the name and the single folder entry must all survive, so a
    // temporary file left behind fails the test too. A failed ASSERT leaves only this lambda, and
    // the next case still runs.
    const auto checkFailedSave = [&] (const char* how, const std::function<bool()>& saveThatFails)
    {
        SCOPED_TRACE (how);
        setReal (state(), "air", 10);
        ASSERT_TRUE (manager().saveUserPreset ("Kept"));
        const auto earlier = file.loadFileAsString();
        manager().setCurrentPresetName ("Before");
        setReal (state(), "air", 20);

        EXPECT_FALSE (saveThatFails());
        EXPECT_EQ (file.loadFileAsString(), earlier);
        EXPECT_EQ (manager().currentPresetName, "Before");
        EXPECT_EQ (presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);  // no leftovers
    };

    checkFailedSave ("disk full", [&]
    {
        // The limit lies below the file size, so the write fails partway and not at the start. The
        // object ends with this lambda, before the checks run and before the next case saves its
        // own file.
        const DiskFullAfter diskFull (100);  // the file is about 300 bytes
        return manager().saveUserPreset ("Kept");
    });
    if (geteuid() != 0)  // root ignores folder permissions
        checkFailedSave ("read-only folder", [&]
        {
            // Mode 0500 takes away the right to create or replace entries in the folder. The
            // result is kept in a variable so that 0700 can be restored before returning;
            // otherwise the folder would stay read-only for whatever comes next.
            chmod (presetsFolder().getFullPathName().toRawUTF8(), 0500);
            const bool saved = manager().saveUserPreset ("Kept");
            chmod (presetsFolder().getFullPathName().toRawUTF8(), 0700);
            return saved;
        });
}

TEST_F (UserPresets, ListingIsSortedIgnoringCaseAndSkipsFolders)
{
    for (const char* name : { "b.zivp", "B2.zivp", "a.zivp", "C.zivp", ".hidden.zivp", "notes.txt" })
        writePreset (name, presetWith (""));
    presetsFolder().getChildFile ("x.zivp").createDirectory();
    EXPECT_EQ (listedNames(), juce::StringArray (".hidden.zivp", "a.zivp", "b.zivp", "B2.zivp", "C.zivp"));
}

TEST_F (UserPresets, SteppingWrapsAndFallsBackToDefault)
{
    auto& m = manager();
    // With no user files yet, index 9 is the last in the list, so one step forward wraps to
    // Default and one step back returns to it.
    m.applyFactoryPreset (9);
    m.stepPreset (+1);
    EXPECT_EQ (m.currentPresetName, "Default");
    m.stepPreset (-1);
    EXPECT_EQ (m.currentPresetName, "Parallel Sparkle");

    // User presets come after the factory ones, sorted without regard to case: a is at 10 and B at
    // 11. One step back from Default therefore wraps to B. The files are written straight to disk,
    // so stepping has to find presets the manager did not save itself.
    writePreset ("a.zivp", presetWith ("<P id=\"air\" v=\"11\"/>"));
    writePreset ("B.zivp", presetWith ("<P id=\"air\" v=\"22\"/>"));
    m.applyFactoryPreset (0);
    m.stepPreset (-1);
    EXPECT_EQ (m.currentPresetName, "B");
    EXPECT_EQ (getReal (state(), "air"), 22.0f);
    m.stepPreset (-1);
    EXPECT_EQ (m.currentPresetName, "a");
    m.stepPreset (+1);
    m.stepPreset (+1);
    EXPECT_EQ (m.currentPresetName, "Default");

    // A name that matches no preset has no position to step from, so both directions lead to
    // Default.
    for (int delta : { +1, -1 })
    {
        m.setCurrentPresetName ("Deleted long ago");
        m.stepPreset (delta);
        EXPECT_EQ (m.currentPresetName, "Default");
    }

    // A factory preset's name is not the user's to take: the factory one stays the one loaded.
    m.applyFactoryPreset (0);
    // The comparison ignores case, and the message shows the factory spelling. In the expected
    // text the literal is split before "Default" because a hex escape takes in every hex digit
    // that follows, and D, e, f and a are hex digits.
    EXPECT_EQ (m.saveUserPreset ("default").getErrorMessage(),
               juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c" "Default\xe2\x80\x9d is a factory preset. Choose another name.")));
    EXPECT_EQ (m.findCurrentPresetIndex (m.getUserPresetFiles()), 0);
    m.stepPreset (+1);
    EXPECT_EQ (m.currentPresetName, "Pop Shine");
}

TEST_F (UserPresets, WriteFailureReportsFalse)
{
    // A folder in the way of the file makes the write fail, whoever runs the test.
    presetsFolder().getChildFile ("Blocked.zivp").getChildFile ("inside").create();
    manager().setCurrentPresetName ("Kept");
    EXPECT_FALSE (manager().saveUserPreset ("Blocked"));
    // The folder must still be there: a save may not clear away what stands in its path.
    EXPECT_TRUE (presetsFolder().getChildFile ("Blocked.zivp").isDirectory());
    EXPECT_EQ (manager().currentPresetName, "Kept");
}

TEST_F (UserPresets, MalformedTextIsRefused)
{
    // Bytes that are not UTF-8, broken markup and nesting no preset has: refused, nothing changes.
    // Several of these made the framework's XML parser overrun its text or loop for ever.
    std::string deep = "<ZIVPRESET>";
    // The elements are opened inside one another and never closed, so the reader meets 5000 levels
    // of depth. A parser that calls itself for each level would use stack for every one of them.
    for (int i = 0; i < 5000; ++i)
        deep += "<P id=\"air\" v=\"1\">";
    // Apart from the deeply nested one, each case contains a P that sets air to 9, so reading up
    // to the fault and applying that much is also a failure. The literal before "A>" is split so
    // that the A is not read as part of the hex escape.
    const std::string cases[] = {
        "<ZIVPRESET product=\"x\">\r<P \"?> text <?xml v?>\rmore<P id=\"air\" v=\"9\"/></ZIVPRESET>",  // a stray quote
        "<ZIVPRESET>\r\n \xc0\xbc?xml?>\rx<P id=\"air\" v=\"9\"/></ZIVPRESET>",  // an overlong "<"
        "<ZIVPRESET><P id=\"air\" v=\"9\"/>&#x21",                                 // an unterminated reference
        "<ZIVPRESET><P id=\"air\" v=\"9\"/>&bogus;</ZIVPRESET>",
        "<ZIVPRESET><P id=\"air\" v=\"9\"/></ZIVPRESET><!DOCTYPE x>",
        "<ZIVPRESET><P id=\"air\" v=\"9\" v=\"8\"/></ZIVPRESET>",                 // the same attribute twice
        "<ZIVPRESET><P id=\"air\" v=\"9\"/></ZIVPRESETS>",
        "<ZIVPRESET><P id=\"air\" v=\"9\"/>\xed\xa0\x80</ZIVPRESET>",            // a surrogate
        "<ZIVPRESET><P id=\"air\" v=\"9\"/>\xf4\x90\x80\x80</ZIVPRESET>",        // above U+10FFFF
        "<ZIVPRESET><P id=\"air\" v=\"9\"/></ZIVPRES\xff\xff\xff" "A>",
        "<ZIVPRESET><P id=\"air\" v=\"9\"/>\xc3</ZIVPRESET>",
        // An XML declaration inside the root (reserved for the start; it hung the framework's parser).
        "<ZIVPRESET>\r\n  <?xml version=\"1.0\"?>\r><P id='air' v=\"9\"/></ZIVPRESET>",
        // Entities that expand a billion times.
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<ZIVPRESET><P id=\"air\" v=\"9\">&b;&b;&b;</P></ZIVPRESET>",
        deep,
    };
    setReal (state(), "air", 42);
    for (const auto& bytes : cases)
    {
        const auto f = manager().getPresetsFolder().getChildFile ("bad.zivp");
        // The bytes are written raw, because passing them through a juce::String could alter
        // sequences that are not valid UTF-8.
        f.replaceWithData (bytes.data(), bytes.size());
        EXPECT_FALSE (manager().loadUserPreset (f));
        EXPECT_EQ (getReal (state(), "air"), 42.0f);
    }

    // Well-formed XML of every kind loads: a byte-order mark, quoted "/>", characters of every
    // length, references, comments, CDATA and a processing instruction inside the root.
    const std::string fine[] = {
        "\xef\xbb\xbf<ZIVPRESET product=\"a/>b \xc3\xa9\xe2\x88\x92\xf0\x9f\x8e\xb5\"><P id=\"air\" v=\"9\"/></ZIVPRESET>",
        "<?xml version=\"1.0\"?><!-- mine --><ZIVPRESET>\r\n  <?mark here?>\r><P id='air' v=\"&#57;\"/><![CDATA[<x>]]></ZIVPRESET >\r\n",
    };
    for (const auto& bytes : fine)
    {
        // Air is set back to 42 for each file; otherwise the 9 left by the first would let the
        // second pass without being applied. In the second file, &#57; is the character with code
        // 57, the digit 9.
        setReal (state(), "air", 42);
        const auto f = manager().getPresetsFolder().getChildFile ("fine.zivp");
        f.replaceWithData (bytes.data(), bytes.size());
        EXPECT_TRUE (manager().loadUserPreset (f)) << bytes;
        EXPECT_EQ (getReal (state(), "air"), 9.0f) << bytes;
    }
}

TEST (UntrustedNumbers, ReadLikeTheFrameworkWithoutOverflow)
{
    // The longest number at the start of the text counts and the rest is ignored: "0x10" stops at
    // the x and gives 0, and "2e+" has no exponent digits and gives 2. An exponent too large for
    // an int must end in infinity or 0 with the right sign, not wrap round.
    const std::pair<const char*, double> cases[] = {
        { "40", 40 }, { " 33.33", 33.33 }, { "12.5xyz", 12.5 }, { "-1e2", -100 }, { "+.5", 0.5 }, { "abc", 0 },
        { "", 0 }, { ".", 0 }, { "-", 0 }, { "1e", 1 }, { "2e+", 2 }, { "0x10", 0 },
        { "45.e29999923706055", HUGE_VAL }, { "-7e99999999999", -HUGE_VAL }, { "1e-99999999999", 0 }, { "inf", HUGE_VAL },
        { "-Infinity", -HUGE_VAL },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (untrusted::parseNumber (text), expected) << text;
    // NaN is not equal to itself, so it cannot be a row in the table above.
    EXPECT_TRUE (std::isnan (untrusted::parseNumber ("nan")));
}

TEST_F (UserPresets, FailedSavesSayWhy)
{
    // A name that is blank after trimming and one that loses all its characters to cleaning get
    // different messages, so the two checks must stay separate.
    EXPECT_EQ (manager().saveUserPreset ("  ").getErrorMessage(), "Type a name for the preset.");
    EXPECT_EQ (manager().saveUserPreset ("?*:").getErrorMessage(), "A preset name needs a letter or a digit.");
    // This object lives until the end of the test, so any save added below it would run under the
    // same limit.
    const DiskFullAfter diskFull (100);
    const auto full = manager().saveUserPreset ("Big");
    EXPECT_TRUE (full.getErrorMessage().contains ("Big.zivp") && full.getErrorMessage().contains ("disk full")) << full.getErrorMessage();
}

TEST_F (UserPresets, RenamingMovesTheFileAndNeverReplacesAnother)
{
    setReal (state(), "air", 33);
    ASSERT_TRUE (manager().saveUserPreset ("Mine"));
    ASSERT_TRUE (manager().saveUserPreset ("Other"));
    const auto mine = presetsFolder().getChildFile ("Mine.zivp").loadFileAsString();
    // Saving Other made it the current preset. Mine is made current again so that the rename
    // further down has a loaded preset whose name must follow.
    manager().setCurrentPresetName ("Mine");

    // The target may not be taken, blank or empty after cleaning, and the source must be a user
    // file. A factory preset and a name that does not exist get the same message.
    const std::tuple<const char*, const char*, const char*> refused[] = {
        { "Mine", "Other", "A preset named \xe2\x80\x9cOther\xe2\x80\x9d already exists." },
        { "Mine", " ", "Type a name for the preset." },
        { "Mine", "/:", "A preset name needs a letter or a digit." },
        { "Pop Shine", "Shine", "Only your own presets can be renamed." },
        { "Nowhere", "Here", "Only your own presets can be renamed." },
    };
    for (const auto& [from, to, message] : refused)
        EXPECT_EQ (manager().renameUserPreset (from, to).getErrorMessage(), juce::String (juce::CharPointer_UTF8 (message))) << to;
    EXPECT_EQ (listedNames(), juce::StringArray ("Mine.zivp", "Other.zivp"));

    // The new name is cleaned as in a save: the outer spaces and the colon go, leaving "Lead Vox".
    ASSERT_TRUE (manager().renameUserPreset ("Mine", "  Lead: Vox "));
    EXPECT_EQ (listedNames(), juce::StringArray ("Lead Vox.zivp", "Other.zivp"));
    // The text must be identical to the old file, so a rename moves it and does not write the
    // current parameter values.
    EXPECT_EQ (presetsFolder().getChildFile ("Lead Vox.zivp").loadFileAsString(), mine);
    EXPECT_EQ (manager().currentPresetName, "Lead Vox");  // the loaded preset keeps its file
    // Renaming one that is not loaded leaves the current name alone; a change of case is a rename.
    ASSERT_TRUE (manager().renameUserPreset ("Other", "other"));
    // Other and other differ only in case, so the check for a taken name must not count the preset
    // as a clash with itself.
    EXPECT_EQ (listedNames(), juce::StringArray ("Lead Vox.zivp", "other.zivp"));
    EXPECT_EQ (manager().currentPresetName, "Lead Vox");
}

TEST_F (UserPresets, DeletingTakesOnlyTheUsersOwnFile)
{
    // Stays is saved last and is therefore the current preset, so Gone is deleted while it is not
    // loaded.
    ASSERT_TRUE (manager().saveUserPreset ("Gone"));
    ASSERT_TRUE (manager().saveUserPreset ("Stays"));
    EXPECT_EQ (manager().deleteUserPreset ("Pop Shine").getErrorMessage(), "Only your own presets can be deleted.");
    EXPECT_TRUE (manager().deleteUserPreset ("Missing").failed());
    EXPECT_TRUE (manager().deleteUserPreset ("Gone"));
    EXPECT_EQ (listedNames(), juce::StringArray ("Stays.zivp"));
}

TEST_F (UserPresets, AChangedPresetIsMarkedUntilOneIsLoaded)
{
    // A new manager starts under the name Default with the parameters at their defaults, which
    // counts as unchanged.
    EXPECT_FALSE (manager().isModified());
    manager().applyFactoryPreset (4);
    EXPECT_FALSE (manager().isModified());
    setReal (state(), "silk", 99);
    EXPECT_TRUE (manager().isModified());
    setReal (state(), "trim", 5);  // trim and bypass are not part of a preset
    setReal (state(), "silk", 99);
    // Saving makes the current values the new reference, so the mark goes away although silk still
    // differs from preset 4.
    ASSERT_TRUE (manager().saveUserPreset ("Saved"));
    EXPECT_FALSE (manager().isModified());
    setReal (state(), "bypass", 1);
    EXPECT_FALSE (manager().isModified());
    setReal (state(), "mix", 20);
    EXPECT_TRUE (manager().isModified());
    ASSERT_TRUE (manager().loadUserPreset (presetsFolder().getChildFile ("Saved.zivp")));
    EXPECT_FALSE (manager().isModified());

    // A restore compares with the preset of that name: the user file here.
    setReal (state(), "mix", 20);
    // Adopting takes over the name without loading the file. Saved holds mix 100 from preset 4
    // while the parameter is at 20, so the preset counts as changed.
    manager().adoptRestoredPreset ("Saved");
    EXPECT_TRUE (manager().isModified());
    manager().adoptRestoredPreset ("No Such Preset");  // nothing to compare with: as restored
    EXPECT_FALSE (manager().isModified());
}
