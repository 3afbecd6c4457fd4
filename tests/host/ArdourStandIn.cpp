/*
 * Runs the plug-in bundle inside a test host that mimics Ardour. Impl receives the plug-in's
 * callbacks as its component handler, view frame and Linux run loop all at once. Impl keeps three
 * maps under one mutex. The "displayed" map is what generic controls show, "kept" holds the shadow
 * values, and "pending" holds what the next block sends. performEdit writes all three maps, while
 * restarts and output parameter changes write only "kept". Blocks run on an AudioThread through
 * processBlock, and the constructing thread services the plug-in's descriptors and timers through
 * dispatch. Construction loads and activates the plug-in, and destruction tears down the audio
 * thread first, then the view, window, processor and module.
 */
#include "ArdourStandIn.h"

#include "VST3TestHost.h"

// The SDK's interfaces and host classes; their definitions come with this program's own VST3
// hosting. The host classes need the SDK's macros, which the framework's header then removes.
#undef DEVELOPMENT
// Defined after the undef so the SDK headers below see exactly one value for it.
#define DEVELOPMENT 0
// The warning suppression covers only the SDK header between these two macros.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wunused-parameter", "-Wextra-semi",
                                     "-Wzero-as-null-pointer-constant", "-Wsign-conversion", "-Wconversion",
                                     "-Woverloaded-virtual")
#include <public.sdk/source/vst/hosting/hostclasses.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include "RawPlugView.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

using namespace Steinberg;

namespace
{
// The framework's SDK headers leave out the SDK's own macro for this.
#define TARQUEL_QUERY_INTERFACE(iid, obj, InterfaceIID, InterfaceName)                                       \
    if (::Steinberg::FUnknownPrivate::iidEqual (iid, InterfaceIID))                                          \
    {                                                                                                        \
        addRef();                                                                                            \
        *obj = static_cast<InterfaceName*> (this);                                                           \
        return ::Steinberg::kResultOk;                                                                       \
    }

// Interfaces the host owns for the plug-in's lifetime: their reference counts do not own them.
#define TARQUEL_HOST_OWNED_REFCOUNT                                                                          \
    uint32 PLUGIN_API addRef() override                                                                      \
    {                                                                                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    uint32 PLUGIN_API release() override                                                                     \
    {                                                                                                        \
        return 1;                                                                                            \
    }

// One parameter's points, kept in the order they were added. A ParamChanges owns it through a
// unique_ptr, so its reference count is fixed.
class ParamQueue : public Vst::IParamValueQueue
{
public:
    explicit ParamQueue (Vst::ParamID idIn)
        : id (idIn)
    {
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32)points.size(); }
    // An out-of-range index leaves offset and value untouched.
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32)points.size())
            return kInvalidArgument;
        offset = points[(size_t)index].first;
        value = points[(size_t)index].second;
        return kResultOk;
    }
    // Appends with no sorting or merging by offset, and the index returned is the point's
    // position. processBlock adds one point per parameter at offset 0, but a plug-in's output may
    // add several.
    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        index = (int32)points.size();
        points.emplace_back (offset, value);
        return kResultOk;
    }

    // Both FUnknown and IParamValueQueue resolve to the same pointer. Any other IID clears obj, as
    // the query contract requires.
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        TARQUEL_QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IParamValueQueue)
        TARQUEL_QUERY_INTERFACE (iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
        *obj = nullptr;
        return kNoInterface;
    }
    TARQUEL_HOST_OWNED_REFCOUNT

    Vst::ParamID id;
    // Each pair is a sample offset and a normalized value.
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

// Used both for input and for output changes. Queues are held through unique_ptr, so a queue
// pointer handed to the plug-in stays valid even when the vector grows.
class ParamChanges : public Vst::IParameterChanges
{
public:
    int32 PLUGIN_API getParameterCount() override { return (int32)queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // An out-of-range index yields nullptr rather than an error code.
        return index >= 0 && index < (int32)queues.size() ? queues[(size_t)index].get() : nullptr;
    }
    // The linear search keeps one queue per ID. If ID 7 is added twice, both calls get the same
    // queue and the same index.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->id == id)
            {
                index = (int32)i;
                return queues[i].get();
            }
        index = (int32)queues.size();
        queues.push_back (std::make_unique<ParamQueue> (id));
        return queues.back().get();
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        TARQUEL_QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IParameterChanges)
        TARQUEL_QUERY_INTERFACE (iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
        *obj = nullptr;
        return kNoInterface;
    }
    TARQUEL_HOST_OWNED_REFCOUNT

    // The last point of each parameter, which is what the block ends with.
    std::vector<std::pair<unsigned, double>> lastValues() const
    {
        std::vector<std::pair<unsigned, double>> values;
        // A queue with no points is skipped. A queue with points (0, 0.2) and (256, 0.6) yields
        // 0.6.
        for (const auto& queue : queues)
            if (!queue->points.empty())
                values.emplace_back (queue->id, queue->points.back().second);
        return values;
    }

    // Queues are ordered by first addition, and processBlock clears them at the start of every
    // block.
    std::vector<std::unique_ptr<ParamQueue>> queues;
};

using Clock = std::chrono::steady_clock;

// Named as Ardour names itself to its plug-ins.
class ArdourHostApplication : public Vst::HostApplication
{
public:
    // The result is whatever rawview::copyHostName returns for writing the name into the
    // String128.
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        return rawview::copyHostName (name, "Ardour");
    }
};
} // namespace

// Its addRef and release are fixed, so the plug-in never deletes it; it lives as long as the
// owning ArdourStandIn's unique_ptr.
struct ArdourStandIn::Impl : public Vst::IComponentHandler, public IPlugFrame, public Linux::IRunLoop
{
    //==============================================================================
    // The component handler: how the plug-in's notices reach the host.
    tresult PLUGIN_API beginEdit (Vst::ParamID) override
    {
        // Only beginEdit calls are counted, because endEdit does nothing.
        ++gestures;
        return kResultOk;
    }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        // Shown, kept, and sent to the processor in the next block.
        ++edits;
        // One lock covers all three maps, so a reader never sees displayed updated while kept is
        // still old. The atomic edits counter needs no lock.
        const std::lock_guard<std::mutex> lock (mutex);
        displayed[id] = value;
        kept[id] = value;
        pending[id] = value;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    // Only kParamValuesChanged is acted on; other flags return kResultOk with nothing done.
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) != 0)
        {
            // Ardour takes its program-change lock here too.
            if (programChangeThread.load() == std::this_thread::get_id())
            {
                // chooseProgram holds the non-recursive programChangeLock and records its own
                // thread. A restart from that same thread would lock it again and hang, so it is
                // reported as a failure instead.
                ADD_FAILURE() << "a restart asked inside the host's program change: Ardour waits on "
                                 "its own lock here for ever";
                return kResultFalse;
            }
            // A restart from another thread waits here until a running chooseProgram has finished.
            const std::lock_guard<std::mutex> programLock (programChangeLock);
            // Read without the lock: the plug-in may call back while it answers.
            std::map<Vst::ParamID, double> values;
            // Reads every ID gathered in load, not just the ones that changed.
            for (const auto id : ids)
                values[id] = controller->getParamNormalized (id);
            // The mutex is taken only after the reads, so kept is updated in one step.
            const std::lock_guard<std::mutex> lock (mutex);
            for (const auto& [id, value] : values)
                kept[id] = value;
        }
        return kResultOk;
    }

    //==============================================================================
    // The plug-in view's frame and the GUI thread's run loop.
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        // The host window is resized first, then the view is told. The view's onSize result is
        // what gets returned.
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        if (display != nullptr && window != 0)
        {
            XResizeWindow (display, window, (unsigned)newSize->getWidth(), (unsigned)newSize->getHeight());
            // The flush sends the resize to the X server before the plug-in lays itself out.
            XFlush (display);
        }
        return view->onSize (newSize);
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // Duplicates are not checked, so a handler may register several descriptors.
        fds.emplace_back (handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        // Removes every descriptor entry for that handler.
        fds.erase (
            std::remove_if (fds.begin(), fds.end(), [&] (const auto& f) { return f.first == handler; }),
            fds.end());
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler,
                                      Linux::TimerInterval milliseconds) override
    {
        // The interval is clamped to at least 1 ms, so a 0 ms request fires every 1 ms. Because
        // last starts at now, the first fire comes one interval after registration.
        timers.push_back ({handler,
                           std::chrono::milliseconds (juce::jmax<Linux::TimerInterval> (1, milliseconds)),
                           Clock::now()});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        // Removes every timer for that handler.
        timers.erase (std::remove_if (timers.begin(), timers.end(),
                                      [&] (const auto& t) { return t.handler == handler; }),
                      timers.end());
        return kResultOk;
    }

    // FUnknown resolves to the IComponentHandler view of this object.
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        TARQUEL_QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IComponentHandler)
        TARQUEL_QUERY_INTERFACE (iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
        TARQUEL_QUERY_INTERFACE (iid, obj, IPlugFrame::iid, IPlugFrame)
        TARQUEL_QUERY_INTERFACE (iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
        *obj = nullptr;
        return kNoInterface;
    }
    TARQUEL_HOST_OWNED_REFCOUNT

    //==============================================================================
    bool load();
    void unload();
    void processBlock (int numSamples);
    void serviceRunLoop (int milliseconds);

    // The SDK's host application counts no references: the host owns it.
    std::unique_ptr<ArdourHostApplication> hostApplication;
    std::unique_ptr<rawview::Instance> instance; // the module, its component and edit controller
    // Held, non-recursively, through a program chosen from its list.
    std::mutex programChangeLock;
    // A default-constructed id means no program change is in progress. It is read from whichever
    // thread calls restartComponent.
    std::atomic<std::thread::id> programChangeThread{};
    // Borrowed from instance and never released here.
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    // Obtained through queryInterfaceOf, so it holds a reference that unload releases.
    Vst::IAudioProcessor* processor = nullptr;
    // active becomes true only once setActive has succeeded, so unload deactivates only in that
    // case.
    bool loaded = false, active = false;

    // IDs are in parameter index order, skipping any index whose info could not be read.
    std::vector<Vst::ParamID> ids;
    // If two parameters share a title, the later index wins.
    std::map<juce::String, Vst::ParamID> idsByTitle;
    // If several parameters are flagged as program change, the last one wins.
    Vst::ParamID programId = Vst::kNoParamId;
    // programs comes from the program parameter's step count. listedPrograms is the largest
    // program count of any unit program list.
    int programs = 0, listedPrograms = 0;

    // Guards the three maps. It is mutable so const readers can lock it.
    mutable std::mutex mutex;
    std::map<Vst::ParamID, double> displayed, kept, pending;
    std::atomic<int> gestures{0}, edits{0};

    // The audio thread's own.
    ParamChanges input, output;
    // processBlock writes numSamples frames into this buffer, so a block must not exceed
    // blockSize.
    juce::AudioBuffer<float> audio{2, blockSize};
    // phase carries over between blocks, so the sine stays continuous.
    double phase = 0.0;
    static constexpr int blockSize = 512;
    static constexpr double sampleRate = 44100.0;

    // The GUI thread's.
    IPlugView* view = nullptr;
    Display* display = nullptr;
    // Stays 0 until openEditor creates a window, and resizeView checks it.
    unsigned long window = 0;
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> fds;
    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        // The time this timer last fired, or the time it was registered.
        Clock::time_point last;
    };
    std::vector<Timer> timers;
    // Destroying it stops the block loop, which is why unload resets it first.
    std::unique_ptr<VST3TestHost::AudioThread> audioThread;
};

namespace
{
// Returns nullptr for a null object or a failed query. On success the result carries a reference
// that the caller must release, as load does for IUnitInfo.
template <typename Interface, typename From>
Interface* queryInterfaceOf (From* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

// Reads the String128 as null-terminated UTF-16.
juce::String toString (const Vst::String128 text)
{
    return juce::String (
        juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}
} // namespace

// The order is the host application, then the module, then the state copied into the controller,
// parameters, program lists, and finally processor activation. An early false leaves whatever was
// set up for unload to tear down.
bool ArdourStandIn::Impl::load()
{
    hostApplication = std::make_unique<ArdourHostApplication>();
    instance = std::make_unique<rawview::Instance> (VST3TestHost::bundle(), hostApplication.get(), this);
    if (!instance->isLoaded())
        return false;
    component = instance->component();
    controller = instance->controller();

    {
        MemoryStream stream;
        if (component->getState (&stream) == kResultOk)
        {
            // getState leaves the stream at its end, so it is rewound before the controller reads
            // the same bytes.
            stream.seek (0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState (&stream);
        }
    }

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo (i, info) != kResultOk)
            continue;
        ids.push_back (info.id);
        idsByTitle[toString (info.title)] = info.id;
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            programId = info.id;
            // A step count of 11 gives 12 programs.
            programs = info.stepCount + 1;
        }
        // Both kept and displayed start from the controller's values, and pending starts empty, so
        // the first block sends no changes.
        const auto value = controller->getParamNormalized (info.id);
        kept[info.id] = value;
        displayed[info.id] = value;
    }

    // Ardour lists the programs of the unit program list that the program-change parameter belongs to.
    if (auto* units = queryInterfaceOf<Vst::IUnitInfo> (controller))
    {
        for (int32 i = 0; i < units->getProgramListCount(); ++i)
        {
            Vst::ProgramListInfo list{};
            if (units->getProgramListInfo (i, list) == kResultOk)
                listedPrograms = juce::jmax (listedPrograms, (int)list.programCount);
        }
        // Balances the reference that queryInterfaceOf took.
        units->release();
    }

    processor = queryInterfaceOf<Vst::IAudioProcessor> (component);
    if (processor == nullptr)
    {
        ADD_FAILURE() << "no audio processor";
        return false;
    }
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    processor->setBusArrangements (&stereo, 1, &stereo, 1);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    // The fields are the process mode, sample size, maximum block size and sample rate.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, blockSize, sampleRate};
    if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
    {
        ADD_FAILURE() << "the processor refused to start";
        return false;
    }
    active = true;
    // Processing is switched on only after the component is active.
    processor->setProcessing (true);
    // Reserving space keeps addParameterData from reallocating on the audio thread for up to 64
    // parameters per block.
    input.queues.reserve (64);
    output.queues.reserve (64);
    return true;
}

void ArdourStandIn::Impl::unload()
{
    // The audio thread stops first so that processBlock cannot run while the processor is torn
    // down.
    audioThread.reset();
    if (view != nullptr)
    {
        // The view is detached before its window is destroyed.
        view->removed();
        view->release();
        view = nullptr;
    }
    if (display != nullptr)
    {
        XDestroyWindow (display, window);
        XCloseDisplay (display);
        display = nullptr;
    }
    if (processor != nullptr)
    {
        if (active)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }
        // Released before instance.reset, which unloads the module holding the code.
        processor->release();
    }
    instance.reset();
    hostApplication.reset();
}

void ArdourStandIn::Impl::processBlock (int numSamples)
{
    // Every queue from the last block is dropped, which also drops the output the plug-in reported
    // in it.
    input.queues.clear();
    output.queues.clear();
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Each pending value becomes one point at offset 0. Pending is cleared under the same
        // lock, so a value set during process goes out in the next block.
        for (const auto& [id, value] : pending)
        {
            int32 index = 0, point = 0;
            input.addParameterData (id, index)->addPoint (0, value, point);
        }
        pending.clear();
    }

    float* channels[2] = {audio.getWritePointer (0), audio.getWritePointer (1)};
    // The phase advances 0.0313 radians per sample, and channel 1 is shifted by 1 radian, at
    // amplitude 0.5.
    for (int i = 0; i < numSamples; ++i, phase += 0.0313)
        for (int c = 0; c < 2; ++c)
            channels[c][i] = 0.5f * (float)std::sin (phase + c);
    Vst::AudioBusBuffers in, out;
    in.numChannels = out.numChannels = 2;
    // Input and output share the same channel arrays, so the plug-in processes in place.
    in.channelBuffers32 = out.channelBuffers32 = channels;

    Vst::ProcessContext context{};
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
    context.sampleRate = sampleRate;
    context.tempo = 120.0;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    // A flush has neither samples nor buses.
    data.numInputs = data.numOutputs = numSamples > 0 ? 1 : 0;
    data.inputs = numSamples > 0 ? &in : nullptr;
    data.outputs = numSamples > 0 ? &out : nullptr;
    data.inputParameterChanges = &input;
    data.outputParameterChanges = &output;
    data.processContext = &context;
    processor->process (data);

    // What the plug-in reports after a block is kept, not shown.
    const auto reported = output.lastValues();
    const std::lock_guard<std::mutex> lock (mutex);
    for (const auto& [id, value] : reported)
        kept[id] = value;
}

// The do-while gives at least one pass, even for 0 ms. Each pass polls until the deadline or the
// next timer, whichever comes first. With 100 ms left and a timer due in 16 ms, poll waits 16 ms.
void ArdourStandIn::Impl::serviceRunLoop (int milliseconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);
    do
    {
        std::vector<pollfd> polled;
        for (const auto& f : fds)
            polled.push_back ({f.second, POLLIN, 0});
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (end - Clock::now());
        for (const auto& t : timers)
            wait = std::min (wait, std::chrono::duration_cast<std::chrono::milliseconds> (
                                       t.last + t.interval - Clock::now()));
        // A negative wait is clamped to 0. With no descriptors registered, poll simply sleeps.
        poll (polled.data(), (nfds_t)polled.size(), (int)juce::jmax<std::int64_t> (0, wait.count()));

        // A handler may change the lists it is called from.
        for (const auto& p : polled)
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                for (const auto& f :
                     std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> (fds))
                    if (f.second == p.fd)
                        f.first->onFDIsSet (f.second);
        const auto now = Clock::now();
        // last is updated in the live list before onTimer runs and is set to now rather than last
        // plus interval, so a late timer fires once instead of catching up.
        for (auto& t : std::vector<Timer> (timers))
            if (now >= t.last + t.interval)
            {
                for (auto& own : timers)
                    if (own.handler == t.handler)
                        own.last = now;
                t.handler->onTimer();
            }
    } while (Clock::now() < end);
}

//==============================================================================
ArdourStandIn::ArdourStandIn()
    : impl_ (std::make_unique<Impl>())
{
    // A failed load is recorded here rather than thrown.
    impl_->loaded = impl_->load();
}

ArdourStandIn::~ArdourStandIn()
{
    // Runs whether or not load succeeded, since unload checks each piece.
    impl_->unload();
}

bool ArdourStandIn::isLoaded() const
{
    return impl_->loaded;
}

// A title not found yields 0, which may also be a real parameter's ID.
unsigned ArdourStandIn::parameterId (const juce::String& title) const
{
    const auto found = impl_->idsByTitle.find (title);
    if (found == impl_->idsByTitle.end())
    {
        ADD_FAILURE() << "no parameter " << title;
        return 0;
    }
    return found->second;
}

double ArdourStandIn::displayed (unsigned id) const
{
    const std::lock_guard<std::mutex> lock (impl_->mutex);
    // An ID never seen reads as 0 and is added to the map.
    return impl_->displayed[id];
}

double ArdourStandIn::kept (unsigned id) const
{
    const std::lock_guard<std::mutex> lock (impl_->mutex);
    return impl_->kept[id];
}

double ArdourStandIn::controllerValue (unsigned id) const
{
    // Asks the controller directly, without the mutex.
    return impl_->controller->getParamNormalized (id);
}

int ArdourStandIn::currentProgram() const
{
    if (impl_->programId == Vst::kNoParamId)
        return -1;
    // With 12 programs and a normalized value of 4/11, about 0.364, the result is 0.364 times 11,
    // which rounds to 4. Without a program parameter the result is -1.
    return (int)std::lround (controllerValue (impl_->programId) * (impl_->programs - 1));
}

int ArdourStandIn::numPrograms() const
{
    // The program-change parameter's steps and the program list agree, or there is no list to use.
    return impl_->programs == impl_->listedPrograms ? impl_->programs : -1;
}

int ArdourStandIn::gestures() const
{
    return impl_->gestures.load();
}

int ArdourStandIn::edits() const
{
    return impl_->edits.load();
}

void ArdourStandIn::openPanel()
{
    const std::lock_guard<std::mutex> lock (impl_->mutex);
    // Replaces the whole displayed map with kept.
    impl_->displayed = impl_->kept;
}

// The window is mapped and synced before attached, so it exists on the server when the view embeds
// in it. setFrame comes before attached, so resizes made while attaching reach resizeView. On a
// later failure the display stays open for closeEditor or unload.
bool ArdourStandIn::openEditor()
{
    auto& d = *impl_;
    d.display = XOpenDisplay (nullptr);
    if (d.display == nullptr)
        return false;
    d.view = d.controller->createView (Vst::ViewType::kEditor);
    if (d.view == nullptr || d.view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        ADD_FAILURE() << "no X11 view";
        return false;
    }
    ViewRect size;
    d.view->getSize (&size);
    // The size is clamped to 1 so that a zero-sized view still gets a valid window.
    d.window = XCreateSimpleWindow (d.display, DefaultRootWindow (d.display), 40, 40,
                                    (unsigned)juce::jmax (1, size.getWidth()),
                                    (unsigned)juce::jmax (1, size.getHeight()), 0, 0, 0);
    XMapWindow (d.display, d.window);
    XSync (d.display, False);
    d.view->setFrame (&d);
    if (d.view->attached (reinterpret_cast<void*> (d.window), kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        ADD_FAILURE() << "the view did not attach";
        return false;
    }
    dispatch (100);
    return true;
}

// With no view or display open, it does nothing, so it may follow a failed openEditor.
void ArdourStandIn::closeEditor()
{
    auto& d = *impl_;
    if (d.view != nullptr)
    {
        d.view->removed();
        d.view->release();
        d.view = nullptr;
    }
    if (d.display != nullptr)
    {
        XDestroyWindow (d.display, d.window);
        XCloseDisplay (d.display);
        d.display = nullptr;
    }
}

void ArdourStandIn::dispatch (int milliseconds)
{
    // The run loop is serviced on the calling thread.
    impl_->serviceRunLoop (milliseconds);
}

// The lock is held and the thread recorded for the whole setProgram call, so any restart the
// plug-in makes on this thread is caught. If setProgram's assertion returns early, the thread mark
// is still cleared.
void ArdourStandIn::chooseProgram (int program)
{
    auto& d = *impl_;
    const std::lock_guard<std::mutex> programLock (d.programChangeLock);
    d.programChangeThread = std::this_thread::get_id();
    setProgram (program);
    d.programChangeThread = std::thread::id();
}

void ArdourStandIn::setProgram (int program)
{
    auto& d = *impl_;
    ASSERT_NE (d.programId, Vst::kNoParamId) << "no program-change parameter";
    // Program 4 of 12 gives 4/11, about 0.364. The jmax keeps the divisor at least 1 when there
    // are one or no programs. Only kept and pending change; displayed waits for a performEdit.
    const auto value = (double)program / (double)juce::jmax (1, d.programs - 1);
    d.controller->setParamNormalized (d.programId, value);
    const std::lock_guard<std::mutex> lock (d.mutex);
    d.kept[d.programId] = value;
    d.pending[d.programId] = value;
}

void ArdourStandIn::setParameter (unsigned id, double value)
{
    auto& d = *impl_;
    // The controller is set first, then all three maps, so the control shows the value with no
    // performEdit needed.
    d.controller->setParamNormalized (id, value);
    const std::lock_guard<std::mutex> lock (d.mutex);
    d.kept[id] = value;
    d.displayed[id] = value;
    d.pending[id] = value;
}

ArdourStandIn::Session ArdourStandIn::save() const
{
    Session session;
    MemoryStream componentStream, controllerStream;
    EXPECT_EQ (impl_->component->getState (&componentStream), kResultOk);
    impl_->controller->getState (&controllerStream);
    session.component.append (componentStream.getData(), (size_t)componentStream.getSize());
    session.controller.append (controllerStream.getData(), (size_t)controllerStream.getSize());
    // The program is read back from the controller's program parameter.
    session.program = currentProgram();
    return session;
}

// The order is program, then component state, then that same state for the controller, then the
// controller's own state.
void ArdourStandIn::reopen (const Session& session)
{
    // Set on the edit controller directly, without the program-change lock.
    setProgram (session.program);
    auto& d = *impl_;
    MemoryStream componentStream (const_cast<void*> (session.component.getData()),
                                  (TSize)session.component.getSize());
    EXPECT_EQ (d.component->setState (&componentStream), kResultOk);
    // Rewound so the controller reads the same component bytes from the start.
    componentStream.seek (0, IBStream::kIBSeekSet, nullptr);
    // The SDK's own controller answers "not implemented", which hosts ignore.
    const auto controllerResult = d.controller->setComponentState (&componentStream);
    EXPECT_TRUE (controllerResult == kResultOk || controllerResult == kNotImplemented) << controllerResult;
    // An empty controller state is skipped.
    if (session.controller.getSize() > 0)
    {
        MemoryStream controllerStream (const_cast<void*> (session.controller.getData()),
                                       (TSize)session.controller.getSize());
        d.controller->setState (&controllerStream);
    }
}

void ArdourStandIn::startAudio()
{
    auto& d = *impl_;
    if (d.audioThread != nullptr)
        return;
    // The lambda captures d by reference, which is sound because unload resets the thread before
    // Impl goes away.
    d.audioThread = std::make_unique<VST3TestHost::AudioThread> (
        [&d] { d.processBlock (Impl::blockSize); },
        std::chrono::microseconds ((std::int64_t) (1.0e6 * Impl::blockSize / Impl::sampleRate)),
        [this] { dispatch (2); });
}

void ArdourStandIn::stopAudio()
{
    impl_->audioThread.reset();
}

bool ArdourStandIn::waitForBlocks (int count)
{
    // Without a running audio thread, this is a test failure and returns false.
    if (impl_->audioThread == nullptr)
    {
        ADD_FAILURE() << "no audio thread";
        return false;
    }
    return impl_->audioThread->waitForBlocks (count);
}

int ArdourStandIn::blocksUntil (const std::function<bool()>& condition, int maxBlocks)
{
    if (impl_->audioThread == nullptr)
    {
        ADD_FAILURE() << "no audio thread";
        return -1;
    }
    // Without a running audio thread, this returns -1 along with a failure.
    return impl_->audioThread->blocksUntil (condition, maxBlocks);
}

std::vector<std::pair<unsigned, double>> ArdourStandIn::flush()
{
    auto& d = *impl_;
    // Stopping the audio thread first means the input and output queues are never used by two
    // blocks at once.
    const bool wasPlaying = d.audioThread != nullptr;
    stopAudio();
    std::vector<std::pair<unsigned, double>> reported;
    std::thread (
        [&]
        {
            // The zero-sample block also drains pending and updates kept, like any block.
            d.processBlock (0);
            reported = d.output.lastValues();
        })
        .join();
    // Audio restarts only if it was running on entry.
    if (wasPlaying)
        startAudio();
    return reported;
}
