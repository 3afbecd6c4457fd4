#pragma once

// The bank chunk layout that VST2 hosts stored for a plug-in with opaque state. The VST3
// build reads and writes it so that projects saved with a VST2 build load unchanged.
// Big-endian fields, 160-byte header, then the plug-in's own state.

typedef int VstInt32;

struct fxBank
{
    VstInt32 chunkMagic; // 'CcnK'
    VstInt32 byteSize;   // size of the rest of the bank
    VstInt32 fxMagic;    // 'FBCh' for an opaque chunk
    VstInt32 version;
    VstInt32 fxID; // the plug-in's unique ID
    VstInt32 fxVersion;
    VstInt32 numPrograms;
    char future[128];

    union
    {
        struct
        {
            VstInt32 size;
            char chunk[8];
        } data;
    } content;
};
