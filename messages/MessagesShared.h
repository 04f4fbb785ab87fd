#pragma once
// What the message-table routines share: the class codes with their literals and dot
// pictures, the matcher of the two word lists, and the output of the class counts.

#include <QPixmap>
#include <QString>

#include <memory>

class WinMain;

namespace Messages {

class WordMatcher;

// The most entries a word list holds (its count is 16-bit): a longer file is not read past
// them, and no word is added beyond them.
inline constexpr int kMaxWords = 32767;

// 0 "spam", 1 "inco", 2 "connu"; -1 for any other text.
int ClassCode(const QString& name);
// The literal of a code ("inco" for any code but 0 and 2).
QString ClassName(int code);
// The row picture of a code.
QPixmap ClassPicture(int code);

// The matcher of the window's block list (rows 0 to NbBloquer - 1) and pass list (rows
// 0 to NbPasser - 1), made again only when the lists changed: a shown text colours its
// words with the lists it was shown with until it is shown again.
std::shared_ptr<const WordMatcher> SharedWordMatcher(WinMain& window);

// Show the spam count in the details window: the text of its spam-count label, and that
// label's help tag. The details window is built elsewhere; until it is connected here
// these keep the last texts.
void ShowSpamCount(const QString& labelText);
void ShowSpamCountHelpTag(const QString& helpTag);
// The last texts ShowSpamCount was given.
QString LastSpamCountText();
QString LastSpamCountHelpTag();

}  // namespace Messages
