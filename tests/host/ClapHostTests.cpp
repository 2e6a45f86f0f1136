// Loads the built ZIV-OLMA.clap the way a CLAP host does, on the SDK's C headers alone: its entry
// and factory, the plug-in's description, its parameters, its audio against the offline
// renderer's, its state, and its audio thread.
#include "realtime/AllocationCounter.h"
#include "support/AudioDifference.h"
#include "support/PluginUnderTest.h"
#include "support/RenderedByTheRenderer.h"
#include "support/TempDocuments.h"

#include "DemoVoice.h"
#include "support/FrameworkCompat.h"

#include <clap/clap.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <thread>

namespace
{
// The .clap, opened as a host opens it: its entry, initialised with its path.
struct ClapLibrary
{
    ClapLibrary()
    {
        path = pluginUnderTest ("OLMA_CLAP_PATH", OLMA_CLAP_PATH);
        // RTLD_NOW resolves every symbol here, so a missing one fails the load and not some later
        // call. RTLD_LOCAL keeps the plug-in's symbols from being used to resolve libraries loaded
        // after it. On failure the handle stays null and SetUp reports it.
        handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        entry = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));
        // The order is fixed by CLAP: the version is checked before anything is called, and
        // get_factory may be used only after init has returned true. If any step fails, factory
        // stays null, which SetUp turns into a test failure.
        if (entry != nullptr && clap_version_is_compatible (entry->clap_version) && entry->init (path.toRawUTF8()))
            factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    }

    ~ClapLibrary()
    {
        // A factory is only ever set after init succeeded, so this test keeps deinit from being
        // called on an entry that was missing, incompatible or refused to start.
        if (factory != nullptr)
            entry->deinit();
        // The framework inside stays loaded, as hosts leave plug-in libraries loaded.
    }

    juce::String path;
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
};

// Opened on the first call and shared by every test in the process, so dlopen and init run once.
// Instances are made from this one factory.
ClapLibrary& library()
{
    static ClapLibrary l;
    return l;
}

// A host that offers nothing beyond the core: the plug-in must work with that.
struct Host
{
    Host()
    {
        // The callbacks are plain C function pointers without captures, so they find their Host
        // again through host_data. The object must therefore stay at its address for as long as a
        // plug-in uses it; the atomic member already rules out copying it.
        host.host_data = this;
        host.get_extension = [] (const clap_host*, const char*) -> const void* { return nullptr; };
        host.request_restart = [] (const clap_host*) {};
        host.request_process = [] (const clap_host*) {};
        // A plug-in may ask for this from any thread, so the callback only raises an atomic flag.
        // Instance::process answers it later, on the thread that called it.
        host.request_callback = [] (const clap_host* h) { static_cast<Host*> (h->host_data)->callbackRequested = true; };
    }

    // The null host_data and the four null functions are placeholders, filled in by the
    // constructor before a plug-in can see the struct.
    clap_host host { CLAP_VERSION, nullptr, "olma-clap-tests", "DORIM", "", "1", nullptr, nullptr, nullptr, nullptr };
    std::atomic<bool> callbackRequested { false };
};

// Events at the first sample of a block, as a host hands them over.
struct InputEvents
{
    // The plug-in is given pointers into this vector, so all calls to set must come before the
    // block is processed: a later push_back could move the events.
    std::vector<clap_event_param_value> events;
    // The list carries this object's own address, so a copied InputEvents would still read the
    // events of the one it was copied from.
    clap_input_events list { this, size, get };

    static uint32_t size (const clap_input_events* l) { return (uint32_t) static_cast<InputEvents*> (l->ctx)->events.size(); }
    // The header is the first member of the event, so the plug-in can check its type and then cast
    // the same pointer back to the whole clap_event_param_value.
    static const clap_event_header* get (const clap_input_events* l, uint32_t i) { return &static_cast<InputEvents*> (l->ctx)->events[i].header; }

    void set (clap_id id, double value)
    {
        clap_event_param_value e {};
        // In order: size, sample offset in the block, event space, type and flags. The offset 0
        // makes the change take effect from the block's first sample.
        e.header = { sizeof (e), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        e.param_id = id;
        // In CLAP, −1 is the wildcard: the value is meant for the parameter as a whole, not for
        // one note, port, channel or key.
        e.note_id = e.port_index = e.channel = e.key = -1;
        e.value = value;
        events.push_back (e);
    }
};

struct OutputEvents
{
    // Each event is dropped, but true is returned, so the plug-in takes it as delivered.
    clap_output_events list { nullptr, [] (const clap_output_events*, const clap_event_header*) { return true; } };
};

// One instance of the plug-in.
struct Instance
{
    Instance()
    {
        // The plug-in keeps using this host after creation. The host is a member, so it is still
        // alive when the destructor's body destroys the plug-in.
        plugin = library().factory->create_plugin (library().factory, &host.host, "com.dorim.ziv-olma");
        // A plug-in whose init fails still has to be destroyed. Setting the pointer to null
        // afterwards lets the tests assert on it and keeps the destructor from destroying it
        // twice.
        if (plugin != nullptr && ! plugin->init (plugin))
        {
            plugin->destroy (plugin);
            plugin = nullptr;
        }
        if (plugin != nullptr)
        {
            // Extensions may be asked for only once init has succeeded. The result is null if the
            // plug-in does not offer one.
            params = static_cast<const clap_plugin_params*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
            state = static_cast<const clap_plugin_state*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        }
    }

    ~Instance()
    {
        if (plugin == nullptr)
            return;
        // CLAP forbids destroying an active plug-in. After a normal process call the flag is
        // already false; this covers an instance that goes away while it is still set.
        if (active)
            plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }

    // Parameter IDs by name.
    std::map<juce::String, clap_id> ids() const
    {
        std::map<juce::String, clap_id> found;
        for (uint32_t i = 0; i < params->count (plugin); ++i)
        {
            clap_param_info info {};
            if (params->get_info (plugin, i, &info))
                found[info.name] = info.id;
        }
        return found;
    }

    double value (const juce::String& name) const
    {
        // The starting −1 lies outside the 0 to 1 the tests expect, so a get_value that writes
        // nothing shows up as a wrong number. An unknown name throws from at().
        double v = -1;
        params->get_value (plugin, ids().at (name), &v);
        return v;
    }

    // `input` through the plug-in in blocks of `block` frames on an audio thread of this test's,
    // the parameters in `set` (by name, CLAP values) at the first sample. Counts what that
    // thread allocates.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, double rate, int block,
                                      const std::map<juce::String, double>& set, realtime::Counts* counts = nullptr)
    {
        // The frame range runs from 1 to `block`, because the last block may be short: 1000 frames
        // in blocks of 512 end with one of 488.
        EXPECT_TRUE (plugin->activate (plugin, rate, 1, (uint32_t) block));
        active = true;
        const int channels = input.getNumChannels(), length = input.getNumSamples();
        juce::AudioBuffer<float> output (channels, length);
        InputEvents first;
        // Names are looked up and events built before the audio thread starts, so the map and
        // vector allocations do not enter its count.
        const auto known = ids();
        for (const auto& [name, v] : set)
            first.set (known.at (name), v);
        InputEvents none;
        OutputEvents out;

        // The channel pointers and sample buffers are also allocated up front and reused for every
        // block, leaving the counted loop without allocations of its own.
        std::vector<float*> in (channels), outs (channels);
        std::vector<float> inBlock ((size_t) (channels * block)), outBlock ((size_t) (channels * block));
        std::thread audio ([&]
        {
            // start_processing and stop_processing belong to the audio thread in CLAP, so they are
            // called here and not beside activate. They stand outside `work`, so they are not
            // counted.
            EXPECT_TRUE (plugin->start_processing (plugin));
            const auto work = [&]
            {
                for (int start = 0; start < length; start += block)
                {
                    const int n = std::min (block, length - start);
                    for (int ch = 0; ch < channels; ++ch)
                    {
                        // The channels lie one after another, `block` floats apart even when n is
                        // smaller: with two channels and blocks of 512, the second starts at float
                        // 512.
                        in[(size_t) ch] = inBlock.data() + ch * block;
                        outs[(size_t) ch] = outBlock.data() + ch * block;
                        std::memcpy (in[(size_t) ch], input.getReadPointer (ch, start), sizeof (float) * (size_t) n);
                    }
                    // The null is the 64-bit data, which is not supplied. The last zero is the
                    // constant mask: no channel is declared constant, so the plug-in has to read
                    // every sample.
                    clap_audio_buffer inBuffer { in.data(), nullptr, (uint32_t) channels, 0, 0 };
                    clap_audio_buffer outBuffer { outs.data(), nullptr, (uint32_t) channels, 0, 0 };
                    // Zeroing leaves the transport null, which tells the plug-in that the host has
                    // no timeline to offer.
                    clap_process p {};
                    p.steady_time = start;
                    p.frames_count = (uint32_t) n;
                    p.audio_inputs = &inBuffer;
                    p.audio_outputs = &outBuffer;
                    p.audio_inputs_count = p.audio_outputs_count = 1;
                    // Only the first block carries the parameter changes. The later ones get an
                    // empty list, so the plug-in has to hold the values itself until the end.
                    p.in_events = start == 0 ? &first.list : &none.list;
                    p.out_events = &out.list;
                    EXPECT_NE (plugin->process (plugin, &p), CLAP_PROCESS_ERROR);
                    // The output must be copied out now, since the next block overwrites the same
                    // buffer.
                    for (int ch = 0; ch < channels; ++ch)
                        output.copyFrom (ch, start, outs[(size_t) ch], n);
                }
            };
            if (counts != nullptr)
                *counts = realtime::count (work);
            else
                work();
            plugin->stop_processing (plugin);
        });
        // deactivate is a main-thread call and may come only after stop_processing. The join
        // ensures that order, and makes output and counts ready to read here.
        audio.join();
        plugin->deactivate (plugin);
        active = false;
        // exchange reads and clears the flag in one step, so several requests during the run lead
        // to one on_main_thread call.
        if (host.callbackRequested.exchange (false))
            plugin->on_main_thread (plugin);
        return output;
    }

    juce::MemoryBlock save() const
    {
        juce::MemoryBlock bytes;
        // Returning the full size says that everything was taken, so the plug-in never has to deal
        // with a partial write here.
        clap_ostream out { &bytes, [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t
        {
            static_cast<juce::MemoryBlock*> (s->ctx)->append (data, (size_t) size);
            return (int64_t) size;
        } };
        EXPECT_TRUE (state->save (plugin, &out));
        return bytes;
    }

    bool load (const juce::MemoryBlock& bytes) const
    {
        // The false makes the stream read the caller's bytes in place instead of copying them;
        // they outlive it, as it ends with this call.
        juce::MemoryInputStream in (bytes, false);
        clap_istream stream { &in, [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
        {
            // The size is 64 bits wide but read takes an int, so one call hands over at most 1
            // MiB. Asked for 3 MiB, it returns 1 MiB at most and the plug-in has to call again,
            // until 0 marks the end.
            return static_cast<juce::MemoryInputStream*> (s->ctx)->read (buffer, (int) std::min<uint64_t> (size, 1 << 20));
        } };
        return state->load (plugin, &stream);
    }

    Host host;
    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
    bool active = false;
};

struct ClapHost : TempDocuments
{
    void SetUp() override
    {
        TempDocuments::SetUp();
        // The handle is checked first because a failed dlopen leaves the factory null too, and
        // only this message carries the loader's reason. A failure in SetUp keeps the test body
        // from running.
        ASSERT_NE (library().handle, nullptr) << library().path << ": " << dlerror();
        ASSERT_NE (library().factory, nullptr) << "no CLAP entry or plug-in factory";
    }

};

// The parameters as a CLAP host stores them: IDs that never change (sessions hold them).
struct ReleasedParameter
{
    const char* name;
    clap_id id;
    // A float, then widened to double for the exact comparison: 0.4f becomes about 0.400000006,
    // which is not equal to the double 0.4.
    float defaultValue;
    const char* defaultText;
    bool stepped, bypass;
};
// The order counts as well: the plug-in's parameter at index i is compared with row i.
const ReleasedParameter releasedParameters[] = {
    { "Presence", 3018300667u, 0.4, "40 %", false, false },
    { "Air", 96586u, 0.5, "50 %", false, false },
    { "Silk", 3530325u, 0.4, "40 %", false, false },
    { "Trim", 3568674u, 0.5, "0.0 dB", false, false },
    { "Mix", 108124u, 1.0, "100 %", false, false },
    { "Clean Guard", 94746185u, 1.0, "On", true, false },
    { "Stereo Air", 3402602488u, 0.0, "Off", true, false },
    { "Bypass", 2920836328u, 0.0, "Off", true, true },
    { "Listen", 3192458695u, 0.0, "Off", true, false },
    { "Level Match", 103668165u, 0.0, "Off", true, false },
};
} // namespace

TEST_F (ClapHost, FoundAsOneEffectByDorimUnderAnIdThatNeverChanges)
{
    const auto* factory = library().factory;
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, "com.dorim.ziv-olma");
    EXPECT_STREQ (d->name, "ZIV-OLMA");
    EXPECT_STREQ (d->vendor, "DORIM");
    EXPECT_STREQ (d->version, OLMA_VERSION);
    juce::StringArray features;
    // CLAP ends the feature list with a null pointer and gives no count.
    for (const char* const* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.add (*f);
    EXPECT_EQ (features.joinIntoString (","), "audio-effect,equalizer,mono,stereo");
    Host host;
    EXPECT_EQ (factory->create_plugin (factory, &host.host, "com.dorim.other"), nullptr) << "another ID makes nothing";
}

TEST_F (ClapHost, TheParametersWithTheirIdsTextsAndTheBypassFlag)
{
    Instance instance;
    ASSERT_NE (instance.plugin, nullptr);
    ASSERT_NE (instance.params, nullptr);
    ASSERT_EQ (instance.params->count (instance.plugin), std::size (releasedParameters));
    for (uint32_t i = 0; i < std::size (releasedParameters); ++i)
    {
        const auto& expected = releasedParameters[i];
        clap_param_info info {};
        ASSERT_TRUE (instance.params->get_info (instance.plugin, i, &info));
        EXPECT_STREQ (info.name, expected.name);
        EXPECT_EQ (info.id, expected.id) << expected.name;
        EXPECT_EQ (info.default_value, (double) expected.defaultValue) << expected.name;
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, expected.stepped) << expected.name;
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, expected.bypass) << expected.name;
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u) << expected.name;
        char text[64] {};
        ASSERT_TRUE (instance.params->value_to_text (instance.plugin, info.id, info.default_value, text, sizeof (text)));
        EXPECT_STREQ (text, expected.defaultText);
    }

    // The value texts both ways, as a host's field shows and takes them.
    const auto ids = instance.ids();
    double v = -1;
    // On a range of −12 to 12 dB this is (−3.5 + 12) / 24, about 0.354. The number itself is not
    // asserted, only the text it turns back into.
    ASSERT_TRUE (instance.params->text_to_value (instance.plugin, ids.at ("Trim"), "-3.5 dB", &v));
    char text[64] {};
    ASSERT_TRUE (instance.params->value_to_text (instance.plugin, ids.at ("Trim"), v, text, sizeof (text)));
    EXPECT_STREQ (text, "\xe2\x88\x92" "3.5 dB");  // with a true minus sign, as the editor shows it
}

TEST_F (ClapHost, RendersWhatTheOfflineRendererRendersAtEveryRateAndBlock)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto voice = makeDemoVoice (rate, 1.5, 2);
        for (const int block : { 1, 37, 512, 4096 })
        {
            // The renderer plays the file in the host's blocks too (the guard's look at the
            // coming samples ends with a block).
            const auto expected = renderedByTheRenderer (voice, rate, documents, { "--set", "presence=70", "--set", "air=80", "--set", "stereo=1", "--block", juce::String (block) });
            // A new instance for each block size, so no filter or detector state from the previous
            // run can reach this one.
            Instance instance;
            ASSERT_NE (instance.plugin, nullptr);
            const auto rendered = instance.process (voice, rate, block, { { "Presence", 0.7 }, { "Air", 0.8 }, { "Stereo Air", 1.0 } });
            // No tolerance at all: a single sample that differs in its last bit fails the test.
            EXPECT_EQ (largestDifference (rendered, expected), 0.0f) << rate << " Hz, blocks of " << block;
            // The parameter is held as a float, so 0.8 comes back as 0.8f widened to double. It
            // also shows that the value sent as an event stays after processing.
            EXPECT_EQ (instance.value ("Air"), (double) 0.8f);
        }
    }
}

TEST_F (ClapHost, TheAudioThreadAllocatesNothing)
{
    const auto voice = makeDemoVoice (48000.0, 2.0, 2);
    // The JUCE extension builds a note of its own in the first block after the library loads
    // (once in the process's life, even in a release build): a block of another instance first.
    {
        Instance first;
        realtime::Counts once {};
        first.process (makeDemoVoice (48000.0, 0.01, 2), 48000.0, 256, {}, &once);
        EXPECT_LE (once.allocations, 1);
    }
    Instance instance;
    ASSERT_NE (instance.plugin, nullptr);
    realtime::Counts counts {};
    // Both changes arrive as events in the first block, so handling them falls inside the count.
    instance.process (voice, 48000.0, 256, { { "Air", 0.9 }, { "Bypass", 1.0 } }, &counts);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    // The count reaches into the plug-in: its state, saved on this thread, is built on the heap.
    EXPECT_GT (realtime::count ([&] { instance.save(); }).allocations, 0);
}

TEST_F (ClapHost, AStateComesBackWholeAndAVst3SessionsStateLoads)
{
    juce::MemoryBlock saved;
    {
        Instance instance;
        ASSERT_NE (instance.plugin, nullptr);
        // A quarter, three quarters and one are exact in float, so they can be compared as doubles
        // after the round trip. This instance is gone before the state is loaded into another.
        instance.process (makeDemoVoice (48000.0, 0.1, 2), 48000.0, 512, { { "Presence", 0.25 }, { "Trim", 0.75 }, { "Level Match", 1.0 } });
        saved = instance.save();
    }
    ASSERT_GT (saved.getSize(), 0u);
    {
        Instance instance;
        ASSERT_TRUE (instance.load (saved));
        EXPECT_DOUBLE_EQ (instance.value ("Presence"), 0.25);
        EXPECT_DOUBLE_EQ (instance.value ("Trim"), 0.75);
        EXPECT_DOUBLE_EQ (instance.value ("Level Match"), 1.0);
        EXPECT_TRUE (instance.save() == saved) << "saved again, the same bytes";
    }

    // The component state in a session Ardour saved with the 1.0.0 VST3 (a VST3 preset: its
    // header, the state, then the chunk list), the factory preset Parallel Sparkle changed.
    juce::XmlDocument session (juce::File (OLMA_FIXTURES_DIR "/1.0.0/ardour-session/fixture.ardour"));
    const auto root = session.getDocumentElement();
    ASSERT_NE (root, nullptr);
    juce::String chunk;
    // A std::function, because the lambda calls itself by name. It walks the whole tree, and if
    // there were several chunks the last one would be kept.
    std::function<void (const juce::XmlElement&)> find = [&] (const juce::XmlElement& e)
    {
        if (e.hasTagName ("chunk"))
            chunk = e.getAllSubText().trim();
        for (auto* child : e.getChildIterator())
            find (*child);
    };
    find (*root);
    juce::MemoryOutputStream decoded;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (decoded, chunk));
    const auto* preset = static_cast<const char*> (decoded.getData());
    ASSERT_EQ (std::memcmp (preset, "VST3", 4), 0);
    // A VST3 preset header is 48 bytes: the four letters, a 4-byte version, a 32-character class
    // ID and, at byte 40, the chunk list's offset as a little-endian 64-bit number. The state
    // fills the space between: with the list at 1000, it would be 952 bytes.
    const auto listAt = (size_t) juce::ByteOrder::littleEndianInt64 (preset + 40);
    ASSERT_LT (listAt, decoded.getDataSize());
    const juce::MemoryBlock component (preset + 48, listAt - 48);

    Instance instance;
    ASSERT_TRUE (instance.load (component));
    // The saved real values as CLAP's 0 to 1: Trim at −6 dB is (−6 + 12) / 24 = 0.25, Presence at
    // 50 is 0.5. Silk needs the float 0.6f, since 0.6 has no exact float; the others do.
    const std::pair<const char*, double> expected[] = { { "Presence", 0.5 }, { "Air", 1.0 }, { "Silk", 0.6f }, { "Trim", 0.25 },
                                                        { "Mix", 0.5 }, { "Clean Guard", 1.0 }, { "Stereo Air", 0.0 }, { "Bypass", 0.0 } };
    for (const auto& [name, value] : expected)
        EXPECT_DOUBLE_EQ (instance.value (name), value) << name;
}
