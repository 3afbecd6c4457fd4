#pragma once

// A host at the VST3 interface level, for what a framework host hides: the built bundle's module
// loaded with dlopen, its component and edit controller connected, and its editor's view attached
// to a window the test makes itself, with a frame whose run loop the test serves. The order in
// which a DAW destroys its window and removes the view is then the test's to choose.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <poll.h>

namespace rawview
{
using namespace Steinberg;

// The host's objects live as long as the test: reference counts are not kept.
template <typename Interface>
class HostObject : public Interface
{
public:
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Interface::iid.toTUID()) ||
            FUnknownPrivate::iidEqual (iid, FUnknown::iid.toTUID()))
        {
            *object = static_cast<Interface*> (this);
            return kResultTrue;
        }
        return queryOther (iid, object);
    }

protected:
    virtual tresult queryOther (const TUID, void** object)
    {
        *object = nullptr;
        return kNoInterface;
    }
};

// The run loop a Linux host lends its plug-in views: the descriptors and timers they register are
// served when the test pumps it, on the test's thread.
class RunLoop : public HostObject<Linux::IRunLoop>
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handlers_.push_back ({handler, fd});
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers_.erase (std::remove_if (handlers_.begin(), handlers_.end(),
                                         [&] (const Handler& h) { return h.handler == handler; }),
                         handlers_.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler,
                                      Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;
        timers_.push_back ({handler, milliseconds, now() + milliseconds});
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers_.erase (std::remove_if (timers_.begin(), timers_.end(),
                                       [&] (const Timer& t) { return t.handler == handler; }),
                       timers_.end());
        return kResultTrue;
    }

    bool hasHandlers() const { return !handlers_.empty(); }

    // Serves the registered descriptors and timers for the given time.
    void pump (int milliseconds)
    {
        const auto end = now() + (uint64)milliseconds;
        for (auto time = now(); time < end; time = now())
        {
            std::vector<pollfd> fds;
            for (const auto& h : handlers_)
                fds.push_back ({h.fd, POLLIN, 0});
            ::poll (fds.data(), fds.size(), (int)std::min<uint64> (end - time, 5));

            // A handler may register and unregister others while it runs.
            for (const auto& fd : fds)
                if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    for (auto* handler : handlersFor (fd.fd))
                        if (isRegistered (handler, fd.fd))
                            handler->onFDIsSet (fd.fd);

            for (auto* handler : dueTimers())
                if (std::any_of (timers_.begin(), timers_.end(),
                                 [&] (const Timer& t) { return t.handler == handler; }))
                    handler->onTimer();
        }
    }

private:
    static uint64 now()
    {
        return (uint64)std::chrono::duration_cast<std::chrono::milliseconds> (
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::vector<Linux::IEventHandler*> handlersFor (int fd) const
    {
        std::vector<Linux::IEventHandler*> found;
        for (const auto& h : handlers_)
            if (h.fd == fd)
                found.push_back (h.handler);
        return found;
    }

    bool isRegistered (Linux::IEventHandler* handler, int fd) const
    {
        return std::any_of (handlers_.begin(), handlers_.end(),
                            [&] (const Handler& h) { return h.handler == handler && h.fd == fd; });
    }

    std::vector<Linux::ITimerHandler*> dueTimers()
    {
        std::vector<Linux::ITimerHandler*> due;
        const auto time = now();
        for (auto& t : timers_)
            if (t.next <= time)
            {
                due.push_back (t.handler);
                t.next = time + t.interval;
            }
        return due;
    }

    struct Handler
    {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        uint64 interval;
        uint64 next;
    };
    std::vector<Handler> handlers_;
    std::vector<Timer> timers_;
};

// The frame around a view: it lends the host's run loop, as Linux hosts do.
class Frame : public HostObject<IPlugFrame>
{
public:
    explicit Frame (RunLoop& runLoop)
        : runLoop_ (runLoop)
    {
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        return view != nullptr && size != nullptr ? view->onSize (size) : kInvalidArgument;
    }

private:
    tresult queryOther (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid.toTUID()))
        {
            *object = static_cast<Linux::IRunLoop*> (&runLoop_);
            return kResultTrue;
        }
        *object = nullptr;
        return kNoInterface;
    }

    RunLoop& runLoop_;
};

// A host's name as IHostApplication::getName gives it (ASCII).
inline tresult copyHostName (Vst::String128 name, const char* text)
{
    for (int i = 0; i < 128; ++i)
        if ((name[i] = (Vst::TChar)text[i]) == 0)
            break;
    name[127] = 0;
    return kResultTrue;
}

class HostApplication : public HostObject<Vst::IHostApplication>
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        return copyHostName (name, "Tarquel raw view host");
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
};

class ComponentHandler : public HostObject<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultTrue; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultTrue; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultTrue; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultTrue; }
};

// The bundle's module with one instance: its component and edit controller, initialised and
// connected as a DAW connects them. Unloaded (the module exited and closed) when destroyed. A host
// of the caller's own may stand for these ones; it must outlive the instance.
class Instance
{
public:
    explicit Instance (const juce::File& bundle, Vst::IHostApplication* host = nullptr,
                       Vst::IComponentHandler* handler = nullptr)
    {
        if (host == nullptr)
            host = &host_;
        if (handler == nullptr)
            handler = &componentHandler_;

        const auto binary = binaryOf (bundle);
        module_ = ::dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (module_ == nullptr)
        {
            ADD_FAILURE() << "cannot load " << binary.getFullPathName() << ": " << ::dlerror();
            return;
        }

        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*)();
        auto entry = reinterpret_cast<Entry> (::dlsym (module_, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (::dlsym (module_, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || !entry (module_) ||
            (factory_ = getFactory()) == nullptr)
        {
            ADD_FAILURE() << "not a VST3 module: " << binary.getFullPathName();
            return;
        }
        entered_ = true;

        for (int32 i = 0; i < factory_->countClasses(); ++i)
        {
            PClassInfo info{};
            if (factory_->getClassInfo (i, &info) == kResultOk &&
                std::strcmp (info.category, kVstAudioEffectClass) == 0 &&
                factory_->createInstance (info.cid, Vst::IComponent::iid, (void**)&component_) == kResultOk)
                break;
        }
        if (component_ == nullptr || component_->initialize (host) != kResultOk)
        {
            ADD_FAILURE() << "no audio effect component";
            return;
        }

        TUID controllerId;
        if (component_->getControllerClassId (controllerId) != kResultOk ||
            factory_->createInstance (controllerId, Vst::IEditController::iid, (void**)&controller_) !=
                kResultOk ||
            controller_ == nullptr || controller_->initialize (host) != kResultOk)
        {
            ADD_FAILURE() << "no edit controller";
            return;
        }
        controller_->setComponentHandler (handler);

        component_->queryInterface (Vst::IConnectionPoint::iid, (void**)&componentConnection_);
        controller_->queryInterface (Vst::IConnectionPoint::iid, (void**)&controllerConnection_);
        if (componentConnection_ != nullptr && controllerConnection_ != nullptr)
        {
            componentConnection_->connect (controllerConnection_);
            controllerConnection_->connect (componentConnection_);
        }
    }

    ~Instance()
    {
        if (componentConnection_ != nullptr && controllerConnection_ != nullptr)
        {
            componentConnection_->disconnect (controllerConnection_);
            controllerConnection_->disconnect (componentConnection_);
        }
        for (auto* connection : {componentConnection_, controllerConnection_})
            if (connection != nullptr)
                connection->release();
        if (controller_ != nullptr)
        {
            controller_->setComponentHandler (nullptr);
            controller_->terminate();
            controller_->release();
        }
        if (component_ != nullptr)
        {
            component_->terminate();
            component_->release();
        }
        if (factory_ != nullptr)
            factory_->release();
        if (entered_)
            if (auto exit = reinterpret_cast<bool (*)()> (::dlsym (module_, "ModuleExit")))
                exit();
        if (module_ != nullptr)
            ::dlclose (module_);
    }

    bool isLoaded() const { return controller_ != nullptr; }
    Vst::IComponent* component() const { return component_; }
    Vst::IEditController* controller() const { return controller_; }

    // Whether the module is loaded in this process already: a framework host keeps the modules it
    // loaded, and what a test here meets at the module's loading is then long past.
    static bool isLoadedInProcess (const juce::File& bundle)
    {
        auto* module = ::dlopen (binaryOf (bundle).getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        if (module == nullptr)
            return false;
        ::dlclose (module);
        return true;
    }

    // A new editor view, owned by the caller (released through removeView).
    IPlugView* createView()
    {
        return controller_ != nullptr ? controller_->createView (Vst::ViewType::kEditor) : nullptr;
    }

    // Attaches the view to the window, in the frame.
    static bool attach (IPlugView* view, Frame& frame, unsigned long window)
    {
        return view != nullptr &&
               view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) == kResultTrue &&
               view->setFrame (&frame) == kResultTrue &&
               view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) ==
                   kResultTrue;
    }

    // Removes the view from its window, as a DAW closing the editor does, and releases it.
    static void removeView (IPlugView*& view)
    {
        if (view == nullptr)
            return;
        view->removed();
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

private:
    static juce::File binaryOf (const juce::File& bundle)
    {
        return bundle.getChildFile ("Contents/x86_64-linux")
            .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    }

    void* module_ = nullptr;
    bool entered_ = false;
    IPluginFactory* factory_ = nullptr;
    Vst::IComponent* component_ = nullptr;
    Vst::IEditController* controller_ = nullptr;
    Vst::IConnectionPoint* componentConnection_ = nullptr;
    Vst::IConnectionPoint* controllerConnection_ = nullptr;
    HostApplication host_;
    ComponentHandler componentHandler_;
};
} // namespace rawview
