#pragma once

// What the editor hands to the desktop, seen the way a user's machine starts it: through the
// xdg-open that PATH finds.

#include "tests/TimeLimit.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>

// Sets an environment variable for its lifetime.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const juce::String& value)
        : name_ (name)
        , wasSet_ (std::getenv (name) != nullptr)
        , saved_ (wasSet_ ? juce::String (std::getenv (name)) : juce::String())
    {
        ::setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (wasSet_)
            ::setenv (name_, saved_.toRawUTF8(), 1);
        else
            ::unsetenv (name_);
    }

private:
    const char* name_;
    bool wasSet_;
    juce::String saved_;
};

// A stand-in desktop opener, first on PATH for its lifetime. It records the count of its
// arguments, each argument, and whether the first was a folder when it ran, one a line.
class StandInOpener
{
public:
    explicit StandInOpener (const juce::File& folder)
        : opener_ (folder.getChildFile ("bin").getChildFile ("xdg-open"))
        , log_ (folder.getChildFile ("opened.log"))
        , path_ ("PATH", opener_.getParentDirectory().getFullPathName() + ":" +
                             juce::SystemStats::getEnvironmentVariable ("PATH", {}))
        , logVariable_ ("TARQUEL_OPENER_LOG", log_.getFullPathName())
    {
    }

    bool install()
    {
        return opener_.getParentDirectory().createDirectory().wasOk() &&
               opener_.replaceWithText ("#!/bin/sh\n"
                                        "{ printf '%s\\n' \"$#\" \"$@\"\n"
                                        "  if [ -d \"$1\" ]; then echo folder; else echo 'no folder'; fi\n"
                                        "} > \"$TARQUEL_OPENER_LOG.part\"\n"
                                        "mv \"$TARQUEL_OPENER_LOG.part\" \"$TARQUEL_OPENER_LOG\"\n",
                                        false, false, nullptr) &&
               opener_.setExecutePermission (true);
    }

    const juce::File& file() const noexcept { return opener_; }

    // What the opener recorded, its lines joined by "|", once a request it reported as started
    // has run.
    juce::String received()
    {
        {
            const TimeLimit limit (std::chrono::seconds (60), "the stand-in opener never ran");
            while (!log_.existsAsFile())
                juce::Thread::sleep (10);
        }
        juce::StringArray lines;
        log_.readLines (lines);
        log_.deleteFile();
        lines.removeEmptyStrings (false);
        return lines.joinIntoString ("|");
    }

private:
    juce::File opener_, log_;
    ScopedEnvironment path_, logVariable_;
};
