#pragma once
// The history of deleted messages as text: every record ends with a separator line of 89
// "*" and an end of line, oldest record first.

#include "platform/system/FolderItem.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace Hist {

// The history file in the preferences folder.
inline const QString kFileName = QStringLiteral("Historic Removed Mess.txt");
// The end of line of the records and of the program's messages.
inline const QString kFinDeLigne = QStringLiteral("\n");
// The line that closes every record, without its end of line.
inline const QByteArray kSeparateur(89, '*');

// The history cut to limitKb kilobytes of 1000 bytes (counted on its UTF-8 bytes) by
// dropping its oldest records: the kept text begins right after the first separator line
// that starts at or after byte excess - 1. A limit of 0 or less (preferences not read)
// cuts nothing.
QString Rogner(const QString& history, std::int32_t limitKb);

// The history with every record longer than a tenth of the limit cut to fit in it, so
// that one message never pushes the others out: the record keeps its lines from the
// first (date, sender, recipients, subject, size come first), each cut to a tenth of that
// length, as far as they fit before its separator line; the rest of its text goes.
// Lengths count UTF-8 bytes; a cut falls between characters. A limit of 0 or less cuts
// nothing.
QString BornerEnregistrements(const QString& history, std::int32_t limitKb);

// The history with the text after its last separator line (a file damaged or edited by
// hand) closed as a record of its own, cut to fit as BornerEnregistrements cuts a long
// record: a record appended next is not glued to it, and the trim takes whole records
// only. A last line of 89 "*" that only lacks its end of line gets it.
QString FermerDernier(const QString& history, std::int32_t limitKb);

// The history file: the preferences folder taken afresh, then its child, links resolved
// in both (the child's only when it leads to a file); nil while there is no preferences
// folder. The main window's opening reads it (App::HistCharger), the end of each purge
// and the orderly quit write it (App::HistSauver), both with Fncts::DefAppEncod.
platform::FolderItem Fichier();

}  // namespace Hist
