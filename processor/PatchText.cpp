#include "processor/PatchText.h"

#include "dsp/framework/DspMath.h"
#include "processor/SafeFileWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

// Whether the text after a '<' starts "!--" or "![CDATA[".
bool opensCommentOrCData (juce::String::CharPointerType afterAngle) noexcept
{
    return afterAngle.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0 ||
           afterAngle.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0;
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
    if (numBytes > (size_t)std::numeric_limits<int>::max() ||
        !juce::CharPointer_UTF8::isValidString (bytes, (int)numBytes))
        return nullptr;

    // Every nesting level begins with a '<' that is not part of a close tag, comment,
    // declaration or processing instruction; counting those bounds the parser's depth.
    // A processing instruction inside an element sends the parser into an endless loop,
    // so only the leading declaration may have one.
    // Our documents never carry a document type: the framework expands its entities
    // without limit (endless recursion, exponential growth, reads past the end), so any
    // "<!" that does not open a comment or a CDATA section is refused.
    int elementStarts = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        if (p.getAndAdvance() != '<')
            continue;
        const auto next = *p;
        if (next == '?' && elementStarts > 0)
            return nullptr;
        if (next == '!' && !opensCommentOrCData (p))
            return nullptr;
        if (next != '/' && next != '!' && next != '?' && ++elementStarts > maxElementStarts)
            return nullptr;
    }

    // A hexadecimal character reference cut off by the end of the text makes the parser
    // step past the terminator.
    const auto lastAmpersand = text.lastIndexOfChar ('&');
    if (lastAmpersand >= 0)
    {
        const auto tail = text.substring (lastAmpersand + 1);
        if (tail.startsWithIgnoreCase ("#x") && tail.substring (2).containsOnly ("0123456789abcdefABCDEF"))
            return nullptr;
    }

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseHostBlock (const void* data, int sizeInBytes)
{
    // The framing of the framework's copyXmlToBinary: magic number, text length, text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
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

bool readPresetFileBytes (const juce::File& file, juce::MemoryBlock& content)
{
    content.reset();
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

#if JUCE_WINDOWS
    if (!file.existsAsFile() || file.getSize() > (juce::int64)maxPresetFileBytes)
        return false;

    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return false;

    const auto read = stream.readIntoMemoryBlock (content, (juce::ssize_t)maxPresetFileBytes + 1);
    return read <= maxPresetFileBytes;
#else
    // Checked before it is opened: opening a device or a pipe may block or have effects of
    // its own. The link is followed, as the user may link presets in from elsewhere.
    struct stat info;
    if (::stat (path.toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode) ||
        (juce::uint64)info.st_size > maxPresetFileBytes)
        return false;

    // Non-blocking, so that an entry swapped for a pipe in between cannot hang the open; the
    // open file itself is checked again before anything is read.
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;

    const auto ok = readRegularFile (fd, content, maxPresetFileBytes);
    ::close (fd);
    if (!ok)
        content.reset();
    return ok;
#endif
}

std::unique_ptr<juce::XmlElement> parsePresetFile (const juce::File& file)
{
    juce::MemoryBlock content;
    if (!readPresetFileBytes (file, content))
        return nullptr;

    // Decoded as the framework decodes a file's text: a byte-order mark, else UTF-8, else
    // the Windows code page.
    return parseDocument (juce::String::createStringFromData (content.getData(), (int)content.getSize()));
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
    const auto text = document.toString (format);
    return safefile::replaceContents (file, text.toRawUTF8(), text.getNumBytesAsUTF8(), existing);
}
} // namespace patchtext
