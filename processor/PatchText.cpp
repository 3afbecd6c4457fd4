#include "processor/PatchText.h"

#include "dsp/framework/DspMath.h"
#include "processor/SafeFileWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#if !JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace patchtext
{
namespace
{
// Fixed-point text with the given number of decimals, independent of the C locale
// (hosts may set a locale with a decimal comma).
juce::String fixedPoint (double value, int decimals)
{
    char buffer[400];
    const auto result =
        std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals);
    return juce::String (buffer, (size_t)(result.ptr - buffer));
}

// The text read as a number and narrowed to float; 0 when it is not a finite number
// or does not fit a float.
float readFiniteFloat (const juce::String& text)
{
    const auto value = text.getDoubleValue();
    if (!(std::abs (value) <= (double)std::numeric_limits<float>::max()))
        return 0.0f;
    return (float)value;
}

float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

bool isTrimmedChar (juce::juce_wchar c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Whether p, just after an '&', starts a reference of the kinds a document of ours holds: the
// five predefined entities, or a complete decimal or hexadecimal character reference. The
// parser looks any other name up, reading on to the next ';' wherever that is, and a
// hexadecimal reference cut off by the end of the text makes it step past the terminator.
bool isKnownReference (juce::String::CharPointerType p) noexcept
{
    for (const auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), (int)std::strlen (name)) == 0)
            return true;

    if (*p != '#')
        return false;

    const auto hex = *++p == 'x' || *p == 'X';
    if (hex)
        ++p;

    int digits = 0;
    for (; hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'); ++p)
        ++digits;

    return digits > 0 && digits <= (hex ? 8 : 12) && *p == ';';
}

// The magic number at the start of a host data block, as the framework's copyXmlToBinary writes it.
constexpr juce::uint32 hostBlockMagic = 0x21324356;

// Whether the parser could read the '=' just passed as the one of an attribute. After an
// attribute's '=' it skips white space (by its own, locale-dependent rule, used here too),
// comments and processing instructions, and then takes a value only in quotes: a '<' is counted
// as well, so that nothing it skips can hide an attribute from the count.
bool mayOpenAttributeValue (juce::String::CharPointerType p) noexcept
{
    p.incrementToEndOfWhitespace();
    const auto c = *p;
    return c == '"' || c == '\'' || c == '<';
}

#if !JUCE_WINDOWS
// The whole content of a file descriptor that names a regular file of at most maxBytes,
// read in one go; false for anything else or when the file grows while it is read.
bool readRegularFile (int fd, juce::MemoryBlock& content, size_t maxBytes)
{
    struct stat info;
    if (::fstat (fd, &info) != 0 || !S_ISREG (info.st_mode) || info.st_size < 0 ||
        (juce::uint64)info.st_size > maxBytes)
        return false;

    content.setSize (maxBytes + 1);
    size_t total = 0;
    while (total <= maxBytes)
    {
        const auto n = ::read (fd, static_cast<char*> (content.getData()) + total, maxBytes + 1 - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += (size_t)n;
    }

    if (total > maxBytes)
        return false;

    content.setSize (total);
    return true;
}
#endif

} // namespace

bool isWithinDocumentBounds (const juce::String& text) noexcept
{
    int elementStarts = 0;
    int attributes = 0;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '=')
        {
            if (mayOpenAttributeValue (p) && ++attributes > maxAttributes)
                return false;
        }
        else if (c == '&')
        {
            if (!isKnownReference (p))
                return false;
        }
        else if (c == '<')
        {
            const auto next = *p;
            if (next == '?' && elementStarts > 0)
                return false;
            if (next == '!' && p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) != 0 &&
                p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) != 0)
                return false;
            if (next != '/' && next != '!' && next != '?' && ++elementStarts > maxElementStarts)
                return false;
        }
    }

    return true;
}

juce::String formatValue (float value, int numSteps, bool isDiscrete)
{
    if (numSteps == 0)
        return value > 0.0f ? "true" : "false";

    if (isDiscrete)
    {
        auto product = (float)numSteps * value;
        if (!std::isfinite (product))
            product = std::copysign (std::numeric_limits<float>::max(), product);
        return fixedPoint (std::nearbyint ((double)product), 0);
    }

    return fixedPoint ((double)value, 5);
}

float denormaliseValue (const juce::String& text, const ParameterInfo& info)
{
    if (info.numSteps == 0)
        return isTrueText (text) ? 1.0f : 0.0f;

    return finiteOrZero (info.normalise (readFiniteFloat (text)));
}

float comparisonValue (const juce::String& text, int numSteps)
{
    if (numSteps == 0)
        return isTrueText (text) ? 1.0f : 0.0f;

    return finiteOrZero (readFiniteFloat (text) / (float)numSteps);
}

int readInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    constexpr juce::int64 limit = (juce::int64)std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = juce::jmin (limit, magnitude * 10 + (c - '0'));

    return (int)juce::jlimit ((juce::int64)std::numeric_limits<int>::min(),
                              (juce::int64)std::numeric_limits<int>::max(),
                              negative ? -magnitude : magnitude);
}

bool isTrueText (const juce::String& text)
{
    auto start = text.getCharPointer();
    while (isTrimmedChar (*start))
        ++start;

    auto end = start;
    auto lastKept = start;
    while (!end.isEmpty())
    {
        const auto c = end.getAndAdvance();
        if (!isTrimmedChar (c))
            lastKept = end;
    }

    return juce::String (start, lastKept) == "true";
}

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    // The framework's parser reads past the end of a string that ends inside a UTF-8
    // sequence; our documents are plain UTF-8, so malformed text is refused.
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = std::strlen (bytes);
    if (numBytes > maxDocumentBytes || !juce::CharPointer_UTF8::isValidString (bytes, (int)numBytes))
        return nullptr;

    if (!isWithinDocumentBounds (text))
        return nullptr;

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseHostBlock (const void* data, int sizeInBytes)
{
    // The framing of the framework's copyXmlToBinary: magic number, text length, text and its
    // terminating zero.
    if (data == nullptr || sizeInBytes <= 8 || (size_t)sizeInBytes > maxDocumentBytes + 9 ||
        juce::ByteOrder::littleEndianInt (data) != hostBlockMagic)
        return nullptr;

    const auto textLength = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto numBytes = juce::jmin (sizeInBytes - 8, textLength);
    if (!juce::CharPointer_UTF8::isValidString (text, numBytes))
        return nullptr;

    return parseDocument (juce::String::fromUTF8 (text, numBytes));
}

bool readDocumentFileBytes (const juce::File& file, juce::MemoryBlock& content)
{
    content.reset();
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

#if JUCE_WINDOWS
    if (!file.existsAsFile() || file.getSize() > (juce::int64)maxDocumentBytes)
        return false;

    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return false;

    const auto read = stream.readIntoMemoryBlock (content, (juce::ssize_t)maxDocumentBytes + 1);
    return read <= maxDocumentBytes;
#else
    // Checked before it is opened: opening a device or a pipe may block or have effects of
    // its own. The link is followed, as the user may link presets in from elsewhere.
    struct stat info;
    if (::stat (path.toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode) ||
        (juce::uint64)info.st_size > maxDocumentBytes)
        return false;

    // Non-blocking, so that an entry swapped for a pipe in between cannot hang the open; the
    // open file itself is checked again before anything is read.
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;

    const auto ok = readRegularFile (fd, content, maxDocumentBytes);
    ::close (fd);
    if (!ok)
        content.reset();
    return ok;
#endif
}

std::unique_ptr<juce::XmlElement> parseDocumentFile (const juce::File& file)
{
    juce::MemoryBlock content;
    if (!readDocumentFileBytes (file, content))
        return nullptr;

    // Decoded as the framework decodes a file's text: a byte-order mark, else UTF-8, else
    // the Windows code page.
    return parseDocument (juce::String::createStringFromData (content.getData(), (int)content.getSize()));
}

void writeDocument (juce::OutputStream& out, const juce::XmlElement& document,
                    const juce::XmlElement::TextFormat& format)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, format);

    // The framework quotes attribute values with '"' and we write no document type, so a raw "'"
    // stands only inside a value or a text, where its reference reads back the same. In UTF-8
    // the byte is never part of another character.
    const auto* run = static_cast<const char*> (text.getData());
    const auto* const end = run + text.getDataSize();
    for (;;)
    {
        const auto* quote = std::find (run, end, '\'');
        out.write (run, (size_t)(quote - run));
        if (quote == end)
            break;
        out << "&apos;";
        run = quote + 1;
    }
}

void writeHostBlock (const juce::XmlElement& document, juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream text;
    writeDocument (text, document, juce::XmlElement::TextFormat().singleLine());

    // Written from the start of the block, which ends up exactly as long as what is written.
    juce::MemoryOutputStream out (destData, false);
    out.writeInt ((int)hostBlockMagic);
    out.writeInt ((int)text.getDataSize()); // the terminating zero is not counted
    out.write (text.getData(), text.getDataSize());
    out.writeByte (0);
}

bool writePresetFile (const juce::XmlElement& document, const juce::File& file, safefile::Existing existing)
{
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = true;
    format.customEncoding = "UTF-8";
    format.dtd = {};
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";

    // The whole text is written and checked before it replaces the preset; the framework's
    // file writer would let a short write replace a good preset with part of one.
    juce::MemoryOutputStream text;
    writeDocument (text, document, format);
    return safefile::replaceContents (file, text.getData(), text.getDataSize(), existing);
}
} // namespace patchtext
