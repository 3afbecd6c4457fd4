#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

// Documents from strangers (a shared project, preset pack or settings folder) that make the
// framework's XML parser recurse without end, loop, grow without bound, read past its buffer
// or fill its global pool of attribute names.
struct HostileDocument
{
    const char* what;
    juce::String text;
};

// Every attribute name distinct and in random order, the worst case for the parser's sorted pool
// of names; perElement of them on each element (on the root when that is all of them, else on its
// children). beforeValue stands between each '=' and the quoted value: the parser skips white
// space, comments and processing instructions there.
inline juce::String distinctAttributes (int count, int perElement, const char* beforeValue = "",
                                        char quote = '"')
{
    std::vector<int> order ((size_t)count);
    std::iota (order.begin(), order.end(), 0);
    std::shuffle (order.begin(), order.end(), std::mt19937 (5812));

    const auto spread = perElement < count;
    juce::MemoryOutputStream text;
    text << (spread ? "<vornelPatch><e" : "<vornelPatch");
    for (int i = 0; i < count; ++i)
    {
        if (i > 0 && i % perElement == 0)
            text << "/><e";
        text << " n";
        auto n = order[(size_t)i];
        do
            text << "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        while ((n /= 36) > 0);
        text << "=" << beforeValue << quote << quote;
    }
    text << (spread ? "/></vornelPatch>" : "/>");
    return text.toString();
}

inline juce::String nestedElements (int depth)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    return text.toString();
}

inline std::vector<HostileDocument> hostileDocuments()
{
    return {
        {"self-referencing entity", "<!DOCTYPE vornelPatch [<!ENTITY e \"X&e;\">]><vornelPatch a=\"&e;\"/>"},
        {"entity of escaped ampersands",
         "<!DOCTYPE vornelPatch [<!ENTITY e \"&amp;&amp;e;\">]><vornelPatch a=\"&e;\"/>"},
        {"entity of elements",
         "<!DOCTYPE vornelPatch [<!ENTITY e \"<a>&e;&e;</a>\">]><vornelPatch>&e;</vornelPatch>"},
        {"entity cut inside a character reference",
         "<!DOCTYPE vornelPatch [<!ENTITY e \"<a>&#x41\">]><vornelPatch>&e;</vornelPatch>"},
        {"declaration in lower case",
         "<!doctype vornelPatch [<!entity e \"X&e;\">]><vornelPatch a=\"&e;\"/>"},
        {"declaration after the XML declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE vornelPatch SYSTEM \"/etc/hostname\">"
         "<vornelPatch><Properties/></vornelPatch>"},
        {"element declaration inside the document",
         "<vornelPatch><!ELEMENT a ANY><Properties/></vornelPatch>"},
        {"character reference cut off by the end", "<vornelPatch><Properties a=\"&#x"},
        {"300,000 nested elements", nestedElements (300000)},
        {"100,000 distinct attribute names on one element", distinctAttributes (100000, 100000)},
        {"100,000 distinct attribute names, 16 to an element", distinctAttributes (100000, 16)},
        // Under the size bound, whatever stands between each '=' and its value.
        {"50,000 distinct attribute names in single quotes", distinctAttributes (50000, 50000, "", '\'')},
        {"50,000 distinct attribute names, blanks before each value",
         distinctAttributes (50000, 50000, " \t\r\n ")},
        {"50,000 distinct attribute names, a comment before each value",
         distinctAttributes (50000, 50000, "<!-- x -->")},
        {"50,000 distinct attribute names, a comment between blanks before each value in single quotes",
         distinctAttributes (50000, 50000, "\n<!---->\t", '\'')},
        {"50,000 distinct attribute names, a processing instruction before each value",
         distinctAttributes (50000, 50000, "<?x?>")},
    };
}
