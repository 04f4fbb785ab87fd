/*
 * Loads sounds, pictures and text tables on demand and caches each in a slot of its own. The
 * public accessors only pair a slot with a file name; the three loaders sound, picture and text do
 * the work and set the retry rule for their kind. InitResources returns the slots to their
 * unloaded state, after which the accessors load afresh. The slots have no locking.
 */
#include "app/Resources.h"

#include "platform/core/MessageDialog.h"
#include "platform/system/Resources.h"
#include "platform/system/Sound.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

// The QPointer turns null by itself when the sound is destroyed with its parent, so a slot does
// not keep a dangling pointer.
struct SoundSlot {
  QPointer<platform::Sound> permaSound;
  // Records that a load was tried, not that it succeeded; a null sound with loaded true means it
  // failed or is already gone.
  bool loaded = false;
};

// Here too loaded marks the attempt, which tells a table that could not be read from one not yet
// asked for.
struct TextSlot {
  QByteArray permaText;
  bool loaded = false;
};

// The folder of the resources, or empty when it is missing.
QString resourcesFolder() {
  const QString folder = platform::ResourcesFolder();
  return QFileInfo(folder).isDir() ? folder : QString();
}

platform::Sound* sound(SoundSlot& slot, const QString& name) {
  if (slot.loaded) return slot.permaSound;
  // Set before the attempt, so that every early return below counts as a failed try and the disk
  // is not searched again.
  slot.loaded = true;
  const QString folder = resourcesFolder();
  if (folder.isEmpty()) return nullptr;
  std::unique_ptr<platform::Sound> opened = platform::Sound::Open(folder + QLatin1Char('/') + name + QStringLiteral(".wav"));
  if (!opened) return nullptr;
  // Kept for the whole run; it goes with the application object.
  opened->setParent(QCoreApplication::instance());
  // The parent set above now owns the sound, so the unique_ptr must let go of it or it would be
  // deleted twice.
  slot.permaSound = opened.release();
  return slot.permaSound;
}

QPixmap picture(QPixmap*& slot, const QString& name) {
  // Never destroyed: a pixmap must not outlive the graphical application object.
  if (!slot) slot = new QPixmap();
  // A failed load leaves the pixmap null, and that alone triggers the next try; no separate flag
  // is needed.
  if (slot->isNull()) *slot = platform::OpenPicture(name);
  return *slot;
}

// Shares the one-try rule of sound(): a missing folder or unreadable file returns the still empty
// bytes, now and at later calls.
QByteArray text(TextSlot& slot, const QString& name) {
  if (slot.loaded) return slot.permaText;
  slot.loaded = true;
  const QString folder = resourcesFolder();
  if (folder.isEmpty()) return slot.permaText;
  QFile f(folder + QLatin1Char('/') + name + QStringLiteral(".txt"));
  if (!f.open(QIODevice::ReadOnly)) return slot.permaText;
  slot.permaText = f.readAll();
  return slot.permaText;
}

// A keychain tool that prints a password as hexadecimal bytes or octal escapes needs two
// small scripts to turn it back into text. The Secret Service hands passwords over as
// text, so those two tables are not shipped, and a call is a fault of the caller.
QByteArray notShipped(const QString& name) {
  platform::MessageBox(QStringLiteral("Error ! Please contact the authors. ") + name +
                       QStringLiteral(" is not shipped: the Secret Service gives passwords as text."));
  return {};
}

SoundSlot sBip, sBop, sMsg, sGlass_t, sTuutTuut, sWhit, sZoum, sMail_Sent_t, sErreurDG;
// These pointers start null because they have static storage; picture() creates each pixmap at its
// first use.
QPixmap *pIconApp_1024, *pIconApp_128, *pImgConnect, *pPtitPointGris, *pPtitPointRouge, *pPtitPointVert,
    *pVorn_Logo_Lm, *pVorn_Logo_Dm;
TextSlot tZ_ListeCodeUTF8, tZ_Tab_Dec_Hor;

}  // namespace

void InitResources() {
  for (SoundSlot* slot : {&sBip, &sBop, &sMsg, &sGlass_t, &sTuutTuut, &sWhit, &sZoum, &sMail_Sent_t, &sErreurDG}) {
    // The sound is deleted before the slot is cleared, since clearing first would lose the pointer
    // and leave the old sound with its parent. Deleting null does nothing, so unloaded slots need
    // no check.
    delete slot->permaSound.data();
    *slot = {};
  }
  // The list holds copies of the pointers, so the loop empties the pixmaps themselves and keeps
  // their allocations. picture() then sees a null pixmap and loads it again.
  for (QPixmap* slot : {pIconApp_1024, pIconApp_128, pImgConnect, pPtitPointGris, pPtitPointRouge, pPtitPointVert,
                        pVorn_Logo_Lm, pVorn_Logo_Dm})
    if (slot) *slot = QPixmap();
  for (TextSlot* slot : {&tZ_ListeCodeUTF8, &tZ_Tab_Dec_Hor}) *slot = {};
}

platform::Sound* Bip() { return sound(sBip, QStringLiteral("Bip")); }
platform::Sound* Bop() { return sound(sBop, QStringLiteral("Bop")); }
platform::Sound* Msg() { return sound(sMsg, QStringLiteral("Msg")); }
platform::Sound* Glass_t() { return sound(sGlass_t, QStringLiteral("Glass_t")); }
platform::Sound* TuutTuut() { return sound(sTuutTuut, QStringLiteral("TuutTuut")); }
platform::Sound* Whit() { return sound(sWhit, QStringLiteral("Whit")); }
platform::Sound* Zoum() { return sound(sZoum, QStringLiteral("Zoum")); }
platform::Sound* Mail_Sent_t() { return sound(sMail_Sent_t, QStringLiteral("Mail_Sent_t")); }
platform::Sound* ErreurDG() { return sound(sErreurDG, QStringLiteral("ErreurDG")); }

QPixmap IconApp_1024() { return picture(pIconApp_1024, QStringLiteral("IconApp_1024.png")); }
QPixmap IconApp_128() { return picture(pIconApp_128, QStringLiteral("IconApp_128")); }
QPixmap ImgConnect() { return picture(pImgConnect, QStringLiteral("ImgConnect")); }
QPixmap PtitPointGris() { return picture(pPtitPointGris, QStringLiteral("PtitPointGris")); }
QPixmap PtitPointRouge() { return picture(pPtitPointRouge, QStringLiteral("PtitPointRouge")); }
QPixmap PtitPointVert() { return picture(pPtitPointVert, QStringLiteral("PtitPointVert")); }
QPixmap Vorn_Logo_Lm() { return picture(pVorn_Logo_Lm, QStringLiteral("Vorn_Logo_Lm")); }
QPixmap Vorn_Logo_Dm() { return picture(pVorn_Logo_Dm, QStringLiteral("Vorn_Logo_Dm")); }

// The bytes come back undecoded, and an empty result can mean either an empty file or one that
// could not be read.
QByteArray Z_ListeCodeUTF8() { return text(tZ_ListeCodeUTF8, QStringLiteral("Z_ListeCodeUTF8")); }
QByteArray Z_Tab_Dec_Hor() { return text(tZ_Tab_Dec_Hor, QStringLiteral("Z_Tab_Dec_Hor")); }
QByteArray Z_hexa_to_utf8() { return notShipped(QStringLiteral("Z_hexa_to_utf8")); }
QByteArray Z_octal_Escaped_To_text() { return notShipped(QStringLiteral("Z_octal_Escaped_To_text")); }
