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
// state, preset files, the settings file) comes through here, and what none of ours ever holds
// is refused before the framework's parser sees any of it: malformed UTF-8, more than
// maxDocumentBytes, more element starts than maxElementStarts (the parser recurses per nesting
// level and would overflow the stack), more than maxAttributesPerElement attributes on one
// element or maxAttributes in all (the parser keeps every attribute name in a global sorted
// pool for good, at a cost that grows with the square of the distinct names), a document type
// (whose entities the parser expands without bounds), and references other than the
// predefined entities and complete character references.
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

// A host data block as written by the framework's copyXmlToBinary, or nullptr; a block larger
// than any document may be is refused unread.
std::unique_ptr<juce::XmlElement> parseHostBlock (const void* data, int sizeInBytes);

// A document file (a preset, the settings file). Read as text first so that no DTD inside it
// can pull in other files. Only a regular file (links followed) of at most maxDocumentBytes is
// read: a pipe would block, a device never ends, and a real preset is about a kilobyte.
std::unique_ptr<juce::XmlElement> parseDocumentFile (const juce::File& file);

// The bytes of a file under the same rules (a regular file of at most maxDocumentBytes,
// checked before it is opened and read no further); false for any other entry.
bool readDocumentFileBytes (const juce::File& file, juce::MemoryBlock& content);

// Writes a preset file in its text form (XML declaration with UTF-8, no DTD, lines
// wrapped at 60 columns, CRLF line ends) through a temporary file beside the target, so
// a failed write never leaves a half-written preset (safefile::replaceContents: never
// over a folder, through a link). An existing preset file is replaced only with
// Existing::replace. True when the file was written.
bool writePresetFile (const juce::XmlElement& document, const juce::File& file, safefile::Existing existing);

// Far above anything we write: a full host state is about 17 KB with some 230 elements, and no
// element of ours carries more than four attributes.
constexpr size_t maxDocumentBytes = 1024 * 1024;
constexpr int maxElementStarts = 1024;
constexpr int maxAttributesPerElement = 16;
constexpr int maxAttributes = 4096;
} // namespace patchtext
