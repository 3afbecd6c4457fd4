#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

// Documents from strangers (a shared project, preset pack or settings folder) that make the
// framework's XML parser recurse without end, loop, grow without bound, read past its buffer,
// fill its global pool of names, or take seconds to minutes for a document under the size bound.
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
    return juce::String::repeatedString ("<Value>", depth);
}

// Elements with fresh names of 32 bytes, each with an attribute of another: what a stream of
// documents would put into the framework's pool of names, 2 * count names a document.
inline juce::String freshNames (int count, std::mt19937& random)
{
    const auto name = [&random]
    {
        juce::String text;
        for (int i = 0; i < 32; ++i)
            text << "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[random() % 52];
        return text;
    };
    juce::MemoryOutputStream text;
    text << "<vornelPatch>";
    for (int i = 0; i < count; ++i)
        text << "<" << name() << " " << name() << "=\"\"/>";
    text << "</vornelPatch>";
    return text.toString();
}

// A preset whose tone value holds text.
inline juce::String presetValueText (const juce::String& text)
{
    return "<vornelPatch><Properties><Value property=\"tone\" type=\"number\">" + text +
           "</Value></Properties></vornelPatch>";
}

// Open elements, then a close tag cut off by the end of the text, which is 600,000 bytes long: the
// parser searches the rest of the text for the tag's '>' once per open element.
inline juce::String cutCloseTag (int depth)
{
    const auto open = nestedElements (depth);
    return open + "</" + juce::String::repeatedString ("a", 600000 - open.length() - 2);
}

// Open elements, then comments never closed: the parser searches the rest of the text for the
// end of a comment once per open element.
inline juce::String unclosedComments (int depth)
{
    const auto open = nestedElements (depth);
    return open + juce::String::repeatedString ("<!--", (600000 - open.length()) / 4);
}

// A preset's value holding text inside levels extra elements: the framework's getAllSubText, which
// reads the value, copies the text once per level.
inline juce::String deepValueText (int levels, const juce::String& text)
{
    return presetValueText (nestedElements (levels) + text +
                            juce::String::repeatedString ("</Value>", levels));
}

// Elements with distinct names of the given length, which the parser compares character by
// character with the names in the framework's pool.
inline juce::String longNames (int count, int length)
{
    juce::MemoryOutputStream text;
    text << "<vornelPatch>";
    for (int i = 0; i < count; ++i)
        text << "<" << juce::String::repeatedString ("n", length - 10)
             << juce::String (i).paddedLeft ('0', 10) << "/>";
    text << "</vornelPatch>";
    return text.toString();
}

// Elements each with one value of piece repeated: the parser measures and copies the value it
// builds for each reference and each run between them.
inline juce::String manyValues (const char* piece, int repeats, int count)
{
    const auto element = "<Value type=\"" + juce::String::repeatedString (piece, repeats) + "\"/>";
    return "<vornelPatch>" + juce::String::repeatedString (element, count) + "</vornelPatch>";
}

inline std::vector<HostileDocument> hostileDocuments()
{
    std::mt19937 random (5812);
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
        // Slow rather than big: under the size bound, the parser's time grows with the square of
        // these (a minute for 170,000 references in one value, read in a fresh process).
        {"100,000 references in one attribute value",
         "<vornelPatch a=\"" + juce::String::repeatedString ("xy&lt;", 100000) + "\"/>"},
        {"85,000 references in one attribute value in single quotes",
         "<vornelPatch><Properties a='" + juce::String::repeatedString ("&quot;x", 85000) +
             "'/></vornelPatch>"},
        {"1,019 open elements, then a close tag cut off by the end", cutCloseTag (1019)},
        {"8 open elements, then a close tag cut off by the end", cutCloseTag (8)},
        {"1,000 open elements, then comments never closed", unclosedComments (1000)},
        {"8 open elements, then a comment never closed", unclosedComments (8)},
        {"1,000 nested levels and 590,000 digits in a value",
         deepValueText (1000, juce::String::repeatedString ("1", 590000))},
        {"a character reference beyond U+10FFFF",
         "<vornelPatch><Properties a=\"ab&#4194304;cd\"/></vornelPatch>"},
        {"a character reference to 0", "<vornelPatch><Properties>ab&#x0;cd</Properties></vornelPatch>"},
        {"50,000 distinct attribute names, an ideographic space before each value",
         distinctAttributes (50000, 50000, "\xe3\x80\x80")},
        {"1,000 elements with distinct names of 500 bytes", longNames (1000, 500)},
        {"values of 4,096 bytes, a reference every other byte, filling the document",
         manyValues ("x&lt;", 2048, 60)},
        {"590,000 digits in a value three levels down",
         deepValueText (3, juce::String::repeatedString ("1", 590000))},
        // Each CDATA section and each run of text becomes an element of its own.
        {"50,000 empty CDATA sections between the characters of a value",
         presetValueText (juce::String::repeatedString ("1<![CDATA[]]>", 50000))},
        {"2,040 fresh names of 32 bytes", freshNames (1020, random)},
        {"a name not ours", "<vornelPatch><Properties><Note/></Properties></vornelPatch>"},
        // Only the root and "Properties" tags are read whatever their letter case.
        {"a tag of ours in other letter case",
         "<vornelPatch><Properties><value/></Properties></vornelPatch>"},
        {"an attribute name of ours in other letter case",
         "<vornelPatch><Properties><Value PROPERTY=\"tone\" type=\"number\"/></Properties></vornelPatch>"},
    };
}
