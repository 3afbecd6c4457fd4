#pragma once

#include "processor/ParameterInfo.h"
#include "processor/SafeFileWriter.h"

#include <juce_core/juce_core.h>

#include <memory>

// Text rules of the "vornelPatch" documents: how values are written and read back,
// and how document text from hosts and files is parsed.
namespace patchtext
{
// The text of one "Value" element for a stored normalised value.
juce::String formatValue (float value, int numSteps, bool isDiscrete);

// A "Value" text turned back into the stored 0 to 1 number. A text that is not a
// number, or reads as a non-finite one, gives 0 so a document never puts NaN or
// infinity into a program.
float denormaliseValue (const juce::String& text, const ParameterInfo& info);

// The document value the preset-modified test compares with: as denormaliseValue,
// except that discrete parameters are divided by their step count alone.
float comparisonValue (const juce::String& text, int numSteps);

// Blanks, an optional sign, then decimal digits up to the first other character;
// 0 when there are none. Saturates at the int range.
int readInteger (const juce::String& text);

// The text of a boolean "Value": "true", ignoring surrounding blanks and control
// characters from tab to carriage return.
bool isTrueText (const juce::String& text);

// Document text parsed into an element tree, or nullptr. Every document the plug-in reads (host
// state, preset files, the settings file) comes through here, and text outside
// isWithinDocumentBounds, or more than maxDocumentBytes, or not valid UTF-8, is refused before
// the framework's parser sees any of it.
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

// Whether the text stays within what our documents ever hold, so that the framework's parser can
// take it safely and quickly. Some counts are taken on the raw text, wherever a character stands
// (in a value, a comment, text), so they can only be higher than what the parser makes of it:
// - at most maxElementStarts element starts, each an element the parser builds;
// - at most maxAttributes '=' signs that the parser could take as an attribute's, those followed,
//   after white space (any character outside ASCII counts as such), by a quote or by a '<' that
//   may open a comment or processing instruction the parser skips. The parser puts every
//   attribute name into the framework's global sorted string pool, where each new name moves all
//   those after it (a cost that grows with the square of the distinct names), and the pool drops
//   names no longer in use only when it collects garbage (on a later lookup, once it holds more
//   than 300 names and 30 seconds have passed since it last did). Inside one of our values only
//   an '=' that ends it, blanks aside, counts: the framework's writer escapes every '"' and '<'
//   there, and writeDocument every "'";
// - no "<!" other than a comment or a CDATA section: a document type, whose entities the parser
//   expands without bounds, is never ours;
// - no processing instruction after the first element start: one inside an element sends the
//   parser into an endless loop;
// - no references other than the predefined entities and complete character references to a
//   Unicode scalar value other than 0.
// The rest follows the structure as the parser walks it, up to the end of the root element:
// - at most maxDepth open elements: the parser recurses per level, and wherever it searches the
//   rest of the text for the end of something unclosed, it does so once per open level, as the
//   framework's getAllSubText copies an element's text once per level;
// - every comment, CDATA section, close tag and attribute value closed, every name of ASCII
//   characters and no character outside ASCII where the parser skips white space (its test there
//   depends on the C library's locale), no processing instruction inside the root;
// - no attribute value of more than maxValueBytes bytes once its references are read, and the
//   squares of all values' lengths adding up to no more than maxValueBytesSquared: the parser
//   measures the whole value, and copies it to grow it, for each reference and each run between
//   references (each at least a byte), a time that grows with the square of the value's length;
// - no tag or attribute name of more than maxNameBytes bytes: the parser compares each with the
//   names in the framework's pool character by character;
// - no more than maxTextBytes bytes of text (CDATA sections included) in all elements together:
//   the parser copies text character by character, and the framework's getAllSubText, which
//   reads a value, copies it again for every level.
bool isWithinDocumentBounds (const juce::String& text) noexcept;

// A host data block as writeHostBlock or the framework's copyXmlToBinary writes it, or nullptr;
// a block larger than any document may be is refused unread.
std::unique_ptr<juce::XmlElement> parseHostBlock (const void* data, int sizeInBytes);

// A document file (a preset, the settings file). Read as text first so that no DTD inside it
// can pull in other files. Only a regular file (links followed) of at most maxDocumentBytes is
// read: a pipe would block, a device never ends, and a real preset is about a kilobyte.
std::unique_ptr<juce::XmlElement> parseDocumentFile (const juce::File& file);

// The bytes of a file under the same rules (a regular file of at most maxDocumentBytes,
// checked before it is opened and read no further); false for any other entry.
bool readDocumentFileBytes (const juce::File& file, juce::MemoryBlock& content);

// The framework's writer in the given format, with every "'" written as "&apos;"; host state and
// preset files are written through here. The framework leaves "'" raw inside attribute values,
// where a preset name holding "='" would count towards maxAttributes when it is read back.
void writeDocument (juce::OutputStream& out, const juce::XmlElement& document,
                    const juce::XmlElement::TextFormat& format);

// The document as a host data block, framed as the framework's copyXmlToBinary frames it (so
// blocks written by either read back through both): the magic number and the text's length in
// bytes as little-endian 32-bit numbers, the text on a single line, and a terminating zero that
// the length does not count. destData is replaced.
void writeHostBlock (const juce::XmlElement& document, juce::MemoryBlock& destData);

// Writes a preset file in its text form (XML declaration with UTF-8, no DTD, lines
// wrapped at 60 columns, CRLF line ends) through a temporary file beside the target, so
// a failed write never leaves a half-written preset (safefile::replaceContents: never
// over a folder, through a link). An existing preset file is replaced only with
// Existing::replace. True when the file was written.
bool writePresetFile (const juce::XmlElement& document, const juce::File& file, safefile::Existing existing);

// Just above the largest document we write: a full host state is about 17 KB with some 230
// elements and 460 attributes, and 600,248 bytes when every preset path is 4,095 bytes of '"' or
// DEL, characters written six times as long. Reading a document costs time with its size before
// any of it is parsed.
constexpr size_t maxDocumentBytes = 640 * 1024;
// Elements far above what we write (a full state has some 230); attributes about twice what a
// full state counts (some 460, and up to 24 '=' that end a preset path and 2 in the declaration),
// the parser's pool of names costing time with the square of their number.
constexpr int maxElementStarts = 1024;
constexpr int maxAttributes = 1024;
// Near what we write: a host state is five levels deep (root, Properties, Preset, Channel, Value),
// a preset file three and the settings file two; the longest name is 20 bytes; the longest value
// is a preset path of at most 4,095 bytes, one in each of a full state's 24 channels (the other
// values are a few bytes each); the text between the tags is some 1.4 KB.
constexpr int maxDepth = 8;
constexpr int maxNameBytes = 32;
constexpr int maxValueBytes = 4096;
constexpr juce::int64 maxValueBytesSquared = 24 * (juce::int64)maxValueBytes * maxValueBytes;
constexpr int maxTextBytes = 64 * 1024;
} // namespace patchtext
