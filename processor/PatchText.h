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

// Document text parsed into an element tree, or nullptr. Refused before the
// framework's parser sees it: malformed UTF-8, text with more element starts than
// any document of ours holds (the parser recurses per nesting level and would
// overflow the stack on hostile input), and any "<!" other than a comment or a CDATA
// section (a document type, whose entities the parser expands without bounds).
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

// A host data block as written by the framework's copyXmlToBinary, or nullptr.
std::unique_ptr<juce::XmlElement> parseHostBlock (const void* data, int sizeInBytes);

// A preset file. Read as text first so that no DTD inside it can pull in other files.
// Only a regular file (links followed) of at most maxPresetFileBytes is read: a pipe would
// block, a device never ends, and a real preset is about a kilobyte.
std::unique_ptr<juce::XmlElement> parsePresetFile (const juce::File& file);

// The bytes of a file under the same rules (a regular file of at most maxPresetFileBytes,
// checked before it is opened and read no further); false for any other entry.
bool readPresetFileBytes (const juce::File& file, juce::MemoryBlock& content);

// Writes a preset file in its text form (XML declaration with UTF-8, no DTD, lines
// wrapped at 60 columns, CRLF line ends) through a temporary file beside the target, so
// a failed write never leaves a half-written preset (safefile::replaceContents: never
// over a folder, through a link). An existing preset file is replaced only with
// Existing::replace. True when the file was written.
bool writePresetFile (const juce::XmlElement& document, const juce::File& file, safefile::Existing existing);

constexpr int maxElementStarts = 1024;
constexpr size_t maxPresetFileBytes = 1024 * 1024;
} // namespace patchtext
