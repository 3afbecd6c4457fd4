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
// state, preset files, the settings file) comes through here, and text of more than
// maxDocumentBytes, not valid UTF-8 (the parser reads past the end of a string that ends inside a
// sequence) or outside isWithinDocumentBounds is refused before the framework's parser sees any
// of it.
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

// Whether the text stays within what our documents, and presets edited by hand, ever hold, so
// that the framework's parser takes it safely and quickly. The text is walked as the parser walks
// it, from the start to the end of the root element, and each rule is checked where the parser
// meets what it is about; the parser skips comments, does not decode CDATA sections and reads
// nothing after the root, so nothing there is examined beyond finding its end.
// - Before the root, only blanks, comments and processing instructions (the XML declaration
//   among them), then the root's start: a "<!" there is a document type, whose entities the
//   parser expands without bounds and which may name other files.
// - Inside the root, no "<!" other than a comment or a CDATA section, and no processing
//   instruction: followed by text, one sends the parser into an endless loop.
// - Every comment, CDATA section, processing instruction, close tag and attribute value closed:
//   the parser searches the rest of the text for the end of one that is not, once per open level.
// - No character outside ASCII where the parser skips white space or where a name could go on:
//   its tests there depend on the C library's locale, which a host thread may change.
// - At most maxDepth open elements: the parser recurses per level, and the framework's
//   getAllSubText, which reads a value, copies its text once per level.
// - Only the element and attribute names our documents use, spelled as we write them, except that
//   the tags our readers find whatever their letter case ("vornelPatch", "Properties",
//   "PresetProperties") may have any: the parser puts every name into the framework's global
//   sorted pool of names, where each new name moves all those after it, and the pool lets go of
//   names no longer in use only every 30 seconds, so that a stream of documents with new names
//   would make every read slower than the one before; the case variants of three tags are at
//   most 2^16 names each, whatever the stream.
// - At most maxElementStarts elements, maxAttributes attributes and maxTextNodes text nodes
//   (each run of text with more than blanks in it, comments inside it included, and each CDATA
//   section, even an empty one): the parser builds an element for each.
// - In values and text, no references other than the predefined entities (in any letter case)
//   and complete character references to a Unicode scalar value other than 0: the parser looks
//   any other name up, reading on to the next ';' wherever that is, steps past the end of a
//   hexadecimal reference cut off by the end of the text, and puts any number it reads into the
//   text as it is (0 ends a C string, others are not UTF-8).
// - At most maxReferences references in all: the parser builds a string for each character
//   reference it reads, so that many short values of them cost more than our largest state,
//   whose long paths hold as many as a document may.
// - No attribute value of more than maxValueBytes bytes once its references are read, and the
//   squares of all values' lengths adding up to no more than maxValueBytesSquared: the parser
//   measures the whole value, and copies it to grow it, for each reference and each run between
//   references (each at least a byte), a time that grows with the square of the value's length.
// - No more than maxTextBytes bytes of text (references and CDATA sections included) in all
//   elements together: the parser copies text character by character, and getAllSubText again
//   for every level.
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
// preset files are written through here, so that a value reads back the same when a hand edit
// puts it in single quotes.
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
// Far above what we write (a full state has some 230 elements, 460 attributes and 193 text nodes),
// so that a hand-edited document split into CDATA sections and comments still reads.
constexpr int maxElementStarts = 1024;
constexpr int maxAttributes = 1024;
constexpr int maxTextNodes = 1024;
// Near what we write: a host state is five levels deep (root, Properties, Preset, Channel, Value),
// a preset file three and the settings file two; the longest value is a preset path of at most
// 4,095 bytes, one in each of a full state's 24 channels (the other values are a few bytes each),
// each byte of which may be written as a reference; the text between the tags is some 1.4 KB.
constexpr int maxDepth = 8;
constexpr int maxValueBytes = 4096;
constexpr juce::int64 maxValueBytesSquared = 24 * (juce::int64)maxValueBytes * maxValueBytes;
constexpr int maxReferences = 24 * maxValueBytes;
constexpr int maxTextBytes = 64 * 1024;
} // namespace patchtext
