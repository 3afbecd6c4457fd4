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
#include <string_view>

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

// A space or a control character from tab to carriage return: the blanks around a "Value" text, and
// what the parser skips as white space in ASCII.
bool isBlank (juce::juce_wchar c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// The five predefined entities, in any letter case as the parser takes them.
constexpr const char* predefinedEntities[] = {"amp;", "quot;", "apos;", "lt;", "gt;"};

bool isHexDigit (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads the reference that starts at p, just after an '&', and returns the number of UTF-8 bytes
// it stands for; 0 when it is not of the kinds isWithinDocumentBounds allows: a predefined entity,
// or a complete decimal (at most 12 digits) or hexadecimal (at most 8) character reference to a
// Unicode scalar value other than 0. The writer spells every character it escapes one of these ways.
int readReference (const char*& p, const char* end) noexcept
{
    for (const auto* name : predefinedEntities)
    {
        const auto length = std::strlen (name);
        if ((size_t)(end - p) >= length &&
            std::equal (name, name + length, p,
                        [] (char a, char b) { return a == ((b >= 'A' && b <= 'Z') ? (char)(b + 32) : b); }))
        {
            p += length;
            return 1;
        }
    }

    if (p == end || *p != '#')
        return 0;

    auto q = p + 1;
    const auto hex = q < end && (*q == 'x' || *q == 'X');
    if (hex)
        ++q;

    juce::uint64 code = 0;
    int digits = 0;
    for (; q < end && (hex ? isHexDigit (*q) : (*q >= '0' && *q <= '9')); ++q, ++digits)
        code = code * (hex ? 16u : 10u) +
               (juce::uint64)juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar)*q);

    if (digits == 0 || digits > (hex ? 8 : 12) || q == end || *q != ';' || code == 0 || code > 0x10ffff ||
        (code >= 0xd800 && code <= 0xdfff))
        return 0;

    p = q + 1;
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// A character of a tag or attribute name as the parser takes it. It also takes characters
// outside ASCII that the C library's locale calls letters or digits; our names are ASCII, and
// the structure scan refuses any other character where a name could go on.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

bool startsWith (const char* p, const char* end, const char* prefix) noexcept
{
    const auto length = std::strlen (prefix);
    return (size_t)(end - p) >= length && std::memcmp (p, prefix, length) == 0;
}

// Moves p past the next occurrence of what; false when there is none.
bool skipPast (const char*& p, const char* end, const char* what) noexcept
{
    const auto length = std::strlen (what);
    const auto* found = std::search (p, end, what, what + length);
    if (found == end)
        return false;
    p = found + length;
    return true;
}

// The element and attribute names of our documents (host state, preset files, the settings file),
// sorted for the lookup.
constexpr std::string_view documentNames[] = {
    "Channel",       "DeviceName",    "Preset",       "PresetProperties", "Properties",
    "Value",         "activeChannel", "activePreset", "channel",          "deviceProductID",
    "deviceVersion", "preset",        "presetPath",   "presetVersion",    "property",
    "type",          "v100Copied",    "version",      "vornelPatch",      "vornelPluginProperty",
};

// The tags our readers find whatever their letter case: the root of host state and preset files,
// "Properties" in them, and "PresetProperties" in the settings file.
constexpr std::string_view caseFreeTags[] = {"PresetProperties", "Properties", "vornelPatch"};

bool equalsIgnoringCase (std::string_view a, std::string_view b) noexcept
{
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(),
                                               [&] (char x, char y) { return lower (x) == lower (y); });
}

bool isDocumentName (std::string_view name, bool isTag) noexcept
{
    if (std::binary_search (std::begin (documentNames), std::end (documentNames), name))
        return true;
    return isTag && std::any_of (std::begin (caseFreeTags), std::end (caseFreeTags),
                                 [name] (std::string_view tag) { return equalsIgnoringCase (name, tag); });
}

// The document's structure as the framework's parser walks it, from the start to the end of the
// root element (the parser reads no further), with the rules of isWithinDocumentBounds checked
// where the parser meets what they are about.
class StructureScan
{
public:
    StructureScan (const char* start, const char* end) noexcept
        : p_ (start)
        , end_ (end)
    {
    }

    bool isWithinBounds() noexcept
    {
        if (!skipBlanks (true))
            return false;

        while (readElementStart())
        {
            if (depth_ == 0 || !readContent())
                return depth_ == 0;
        }
        return false;
    }

private:
    // What the parser's skipNextWhiteSpace skips: blanks, comments and, before the root,
    // processing instructions (the XML declaration among them).
    bool skipBlanks (bool instructions) noexcept
    {
        for (;;)
        {
            while (p_ < end_ && isBlank (*p_))
                ++p_;

            if (p_ < end_ && (unsigned char)*p_ >= 0x80)
                return false;
            if (startsWith (p_, end_, "<!--"))
            {
                p_ += 4;
                if (!skipPast (p_, end_, "-->"))
                    return false;
            }
            else if (startsWith (p_, end_, "<?"))
            {
                p_ += 2;
                if (!instructions || !skipPast (p_, end_, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    // A tag or attribute name, which the parser puts into the framework's pool of names.
    bool readName (bool isTag) noexcept
    {
        const auto* const start = p_;
        while (p_ < end_ && isNameChar (*p_))
            ++p_;
        return isDocumentName (std::string_view (start, (size_t)(p_ - start)), isTag);
    }

    // An element start from its '<' to its "/>" or '>', which opens one more level.
    bool readElementStart() noexcept
    {
        if (p_ == end_ || *p_ != '<' || ++elementStarts_ > maxElementStarts)
            return false;
        ++p_;
        if (!readName (true))
            return false;

        for (;;)
        {
            if (!skipBlanks (false) || p_ == end_)
                return false;

            if (*p_ == '/')
            {
                if (end_ - p_ < 2 || p_[1] != '>')
                    return false;
                p_ += 2;
                return true;
            }
            if (*p_ == '>')
            {
                ++p_;
                return ++depth_ <= maxDepth;
            }

            if (++attributes_ > maxAttributes || !readName (false) || !skipBlanks (false) || p_ == end_ ||
                *p_++ != '=' || !skipBlanks (false) || !readAttributeValue())
                return false;
        }
    }

    // A quoted value, which the parser builds by appending each reference and each run between
    // them to a string that it measures, and copies whole to grow, at each.
    bool readAttributeValue() noexcept
    {
        if (p_ == end_ || (*p_ != '"' && *p_ != '\''))
            return false;

        const auto quote = *p_++;
        int bytes = 0;
        while (p_ < end_ && *p_ != quote)
        {
            if (*p_ == '&')
            {
                ++p_;
                const auto n = readReference (p_, end_);
                if (n == 0 || ++references_ > maxReferences)
                    return false;
                bytes += n;
            }
            else
            {
                ++p_;
                ++bytes;
            }

            if (bytes > maxValueBytes)
                return false;
        }

        valueBytesSquared_ += (juce::int64)bytes * bytes;
        if (p_ == end_ || valueBytesSquared_ > maxValueBytesSquared)
            return false;
        ++p_;
        return true;
    }

    // A run of text ends where markup other than a comment starts; the parser makes an element of
    // it when it holds more than blanks.
    bool endTextRun() noexcept
    {
        const auto counts = runHasText_;
        runHasText_ = false;
        return !counts || ++textNodes_ <= maxTextNodes;
    }

    // An open element's content up to the next element start, or to the close tag that ends the
    // root; false where the text ends first or a rule is broken.
    bool readContent() noexcept
    {
        while (p_ < end_)
        {
            if (*p_ != '<')
            {
                const auto* const start = p_;
                if (*p_ == '&')
                {
                    ++p_;
                    if (readReference (p_, end_) == 0 || ++references_ > maxReferences)
                        return false;
                }
                else
                {
                    ++p_;
                }

                runHasText_ = runHasText_ || !isBlank (*start);
                textBytes_ += (int)(p_ - start);
                if (textBytes_ > maxTextBytes)
                    return false;
                continue;
            }

            if (startsWith (p_, end_, "<!--"))
            {
                p_ += 4;
                if (!skipPast (p_, end_, "-->"))
                    return false;
                continue;
            }

            if (!endTextRun())
                return false;

            if (startsWith (p_, end_, "<![CDATA["))
            {
                p_ += 9;
                const auto* const start = p_;
                if (!skipPast (p_, end_, "]]>") || ++textNodes_ > maxTextNodes)
                    return false;
                textBytes_ += (int)(p_ - 3 - start);
                if (textBytes_ > maxTextBytes)
                    return false;
            }
            else if (startsWith (p_, end_, "</"))
            {
                // The parser takes everything up to the next '>' as the close tag.
                p_ += 2;
                if (!skipPast (p_, end_, ">"))
                    return false;
                if (--depth_ == 0)
                    return false;
            }
            else
            {
                // An element start; "<!" and "<?" are refused here.
                return p_ + 1 < end_ && isNameChar (p_[1]);
            }
        }
        return false;
    }

    const char* p_;
    const char* const end_;
    int depth_ = 0;
    int elementStarts_ = 0;
    int attributes_ = 0;
    int textNodes_ = 0;
    int references_ = 0;
    int textBytes_ = 0;
    bool runHasText_ = false;
    juce::int64 valueBytesSquared_ = 0;
};

// The magic number at the start of a host data block, as the framework's copyXmlToBinary writes it.
constexpr juce::uint32 hostBlockMagic = 0x21324356;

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
    const auto* const start = text.toRawUTF8();
    return StructureScan (start, start + std::strlen (start)).isWithinBounds();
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
    while (isBlank (*start))
        ++start;

    auto end = start;
    auto lastKept = start;
    while (!end.isEmpty())
    {
        const auto c = end.getAndAdvance();
        if (!isBlank (c))
            lastKept = end;
    }

    return juce::String (start, lastKept) == "true";
}

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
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
