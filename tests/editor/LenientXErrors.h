#pragma once

#include <juce_core/juce_core.h>

#include <dlfcn.h>

// On a display without a window manager some window properties JUCE sets name atoms that do not
// exist there, and with one a window may be gone before a request about it arrives. A plug-in
// leaves X errors to its host, and Xlib's default handler would end the test run: this host
// ignores them, as JUCE's own applications do.
inline void installLenientXErrorHandler()
{
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });

        return true;
    }();
    juce::ignoreUnused (installed);
}
