#pragma once

// A stand-in of Ardour's VST3 host, on the raw VST3 interfaces of the built bundle, for what its
// users see of the plug-in's notices:
// - its generic controls show a value only when the plug-in calls performEdit (and what it keeps
//   when a panel opens);
// - a performEdit value is kept and replayed as an input parameter change in the next block;
// - the plug-in's output parameter changes, and a restart for changed parameter values, update only
//   the values it keeps (its "shadow" values);
// - it names itself "Ardour";
// - a program chosen from its list is the program-change parameter, set on the edit controller and
//   sent in the next block, all under a lock of its own that its restart handler takes too;
// - a session reopens with the program first, then the component's and the controller's states.
// The thread that constructs it is its GUI thread; with the plug-in's view open, the view's run loop
// makes that thread the plug-in's message thread.

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ArdourStandIn
{
public:
    ArdourStandIn();
    ~ArdourStandIn();

    // False, with a test failure, when the bundle could not be loaded and set up.
    bool isLoaded() const;

    // The edit controller's parameter with this title (a test failure and 0 when there is none).
    unsigned parameterId (const juce::String& title) const;
    double displayed (unsigned id) const; // what its generic control shows
    double kept (unsigned id) const;      // its shadow value
    double controllerValue (unsigned id) const;
    int currentProgram() const;
    int numPrograms() const;
    int gestures() const;
    int edits() const; // performEdit calls

    // A generic-controls panel opened: its controls show the values kept.
    void openPanel();

    // The plug-in's own view in a window of the host's, on its run loop; false when there is no X
    // display.
    bool openEditor();
    void closeEditor();

    // Services the host's run loop (the plug-in's file descriptors and timers) for a moment.
    void dispatch (int milliseconds = 2);

    // A program chosen from its list, as its plug-in window's preset box does.
    void chooseProgram (int program);
    // A value the user sets on its generic control.
    void setParameter (unsigned id, double value);

    struct Session
    {
        juce::MemoryBlock component, controller;
        int program = 0;
    };
    Session save() const;
    // Program, then the component's state, then the controller's, as a reopened session does.
    void reopen (const Session& session);

    // Blocks of a sine on an audio thread of its own, paced as the engine paces them.
    void startAudio();
    void stopAudio();
    // Dispatches the run loop until `count` more blocks than at the call have been processed.
    bool waitForBlocks (int count);
    // Dispatches until the condition holds, checked after each block, for at most `maxBlocks`
    // blocks: the blocks it took, or -1 when it never held.
    int blocksUntil (const std::function<bool()>& condition, int maxBlocks);

    // A process call with no samples and no buses, which hosts send to flush parameter changes:
    // what the plug-in reported in it.
    std::vector<std::pair<unsigned, double>> flush();

private:
    void setProgram (int program);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
