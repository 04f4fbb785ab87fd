#pragma once
// The header of a fetched message read as lines: where its fields end and its text begins
// (the shown reading), the other readings a malformed header admits, and how a reading's
// text goes to the MIME parser (its Content fields, where a base64 decoder begins). One
// pass over the header's lines per reading, whatever the number of its stray lines.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

namespace platform::headers {

// The fields of a message's header block, and where its text begins.
struct HeaderField {
  QByteArrayView name;  // empty: a run of lines that are no field
  QByteArrayView line;  // the whole field, folding kept, without its last line end
  QByteArrayView text;  // the value as it stands after the colon
};
struct HeaderBlock {
  QList<HeaderField> fields;  // the message's fields and, between them, runs of lines that are no field
  qsizetype fieldsEnd = 0;    // where the first line that is no field begins, else the empty line
  qsizetype textStart = 0;    // where the message's text begins
  qsizetype textEnd = 0;      // and where it ends
  qsizetype headerEnd = 0;    // where the empty line begins, else the end of the text
  qsizetype bodyStart = 0;    // after the empty line, else the end of the text
  QList<std::pair<qsizetype, qsizetype>> skipped;  // lines read neither as text nor as lines that are no field, in order
  bool oneReading = false;    // fields and their ordinary folds, then an empty line
  bool lenient = false;       // a line that is no field continues the field above
};

// The text from `from` to `to`, less the lines `skipped` leaves out.
QByteArray textOf(const QByteArray& raw, const QList<std::pair<qsizetype, qsizetype>>& skipped, qsizetype from,
                  qsizetype to);

// Where a message's fields end and its text begins. The header is what a server counts
// as one: the lines up to the first empty line, or all of them when none came.
// - Every line of it that starts a field (a name of printable characters and a colon, not
//   a link's "://") is a field, on both sides of lines that are no field (an mbox "From " line, a field
//   wrapped without a blank, a name with 8-bit bytes): such a line hides no sender or
//   recipient below it.
// - An indented line, or a line of blanks, continues the line above it when a later field
//   comes (obsolete folding, RFC 5322 obs-FWS); so it does when only such lines stand
//   between the last field and an empty line the text goes on after, or the boundary.
// - The text begins right after the last field and the indented lines right under it: a
//   line of blanks there stands for the empty line, a line that is no field there is the
//   text's first line, and the text runs on across its own empty lines. Where the message
//   declares a multipart boundary and a line of the header opens it, the fields end there:
//   that line begins the text, with the lines that are no field right above it as its
//   preamble, and the fields under it are its parts', never the message's.
// - The lines that are no field above the last field, with the lines that continue them,
//   stand apart: they are shown and searched in front of the text.
// Where the text begins depends on the header alone, so two reads of one message, whatever
// body lines each holds, are cut alike; where the first line that is no field stands is
// kept for them to compare what follows.
HeaderBlock splitHeaders(const QByteArray& raw);

// The readings of a header other than the one shown (`shown`, splitHeaders'), where it
// admits more than one; none for a header of fields and their ordinary folds ended by an
// empty line, which reads one way only.
// - The standard reading: the fields run to the first empty line, an indented line or a
//   line of blanks continues the line above, a line that is no field stands apart; the
//   text is what follows the empty line (no empty line: no text).
// - The lenient one: the same, but a line that is no field continues the field above it
//   (a "boundary=" or "charset=" parameter on its own line is the Content-Type's), and
//   the text follows the first line of blanks, if one comes before the empty line.
// - The text from the first line under the message's last Content field that is neither a
//   field nor an ordinary fold (a line that starts no field, a line of blanks) to the end,
//   every line in it text whatever it looks like, but a relay's field and all its folds.
// Each is decoded with its own Content fields. A line after the last field may be its
// continuation, a stray line or the text's first; a "Word: value" line in a header without
// an empty line may be a field or text: nothing in the message tells which. So a pass word
// or the own address in any reading keeps the message, and a block word counts only in
// what the view shows (isSpam).
QList<HeaderBlock> otherReadings(const QByteArray& raw, const HeaderBlock& shown);

// A value with its folding removed and its blanks trimmed. A fold (a line break and the
// blanks that start the next line, tabs included) is one space: the words on both sides
// stay apart, whatever blank the sender folded with. Blanks within a line stay as they are.
QByteArray unfolded(QByteArrayView text);

// How a reading's text goes to the parser: the Content fields it is read with, and where
// the decoder of a base64 text begins.
struct TextPlan {
  QByteArray contentFields;  // each line as given to the parser
  bool base64 = false;       // a single part in base64
  bool multipart = false;
  qsizetype decoderStart = 0;
  bool raggedFirst = false;  // its first line is of signs only, not whole groups, and no shorter than the next
};

// The part of the text the shown reading gives its parser: a reading whose decoding of it
// would be the same decodes only the rest.
struct ShownPart {
  qsizetype textStart = 0, textEnd = 0, decoderStart = 0;
  QByteArray contentFields;
};

// The plan of a reading's text; with `dropFirst`, a base64 text read without its first line.
TextPlan planOf(const QByteArray& raw, const HeaderBlock& block, bool dropFirst);

// Where the decoder of a reading not shown stops. Read with the shown reading's Content
// fields and ending where its text ends, the reading decodes what the shown one decoded
// when one text is the other with lines in front that neither open a multipart's boundary
// nor end on a quoted-printable soft break, and a base64 decoder begins at the same line:
// then only the lines in front are decoded (none when the shown text is the longer).
qsizetype decoderEnd(const QByteArray& raw, const HeaderBlock& block, const TextPlan& plan, const ShownPart* shown,
                     bool dropFirst);

}  // namespace platform::headers
