#pragma once

// The result of applying a "vornelPatch" document. Code 3 is never produced.
enum PatchLoadResult : int
{
    patchNotRecognised = 0,
    patchLoaded = 1,
    patchWrongDevice = 2,
    patchFromNewerVersion = 4,
    stateRestored = 5
};
