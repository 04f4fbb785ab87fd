#pragma once
// The resources shipped inside the program, one accessor per resource, named after it.
// Each loads its resource on its first call and keeps it for the run:
// - a sound is tried once: a sound that could not be opened stays missing (nullptr);
//   the same object is returned every time, so a volume set on it holds;
// - a picture is tried again on every call until one is obtained (null pixmap: none);
// - a text table is tried once; a table that could not be read stays empty. Its bytes
//   are returned as they are, each reader decodes them with the encoding it needs.

#include <QByteArray>
#include <QPixmap>

namespace platform {
class Sound;
}

// Forgets every resource loaded so far (program start): each accessor loads its resource
// again at its next call.
void InitResources();

// Sounds.
platform::Sound* Bip();
platform::Sound* Bop();
platform::Sound* Msg();
platform::Sound* Glass_t();
platform::Sound* TuutTuut();
platform::Sound* Whit();
platform::Sound* Zoum();
platform::Sound* Mail_Sent_t();
platform::Sound* ErreurDG();

// Pictures.
QPixmap IconApp_1024();
QPixmap IconApp_128();
QPixmap ImgConnect();
QPixmap PtitPointGris();
QPixmap PtitPointRouge();
QPixmap PtitPointVert();
QPixmap Vorn_Logo_Lm();
QPixmap Vorn_Logo_Dm();

// Text tables.
QByteArray Z_ListeCodeUTF8();
QByteArray Z_Tab_Dec_Hor();
// Not shipped: only a keychain tool that prints passwords as hexadecimal or octal escapes
// needs these; the Secret Service gives them as text. A call reports the fault in a
// developer message and answers empty.
QByteArray Z_hexa_to_utf8();
QByteArray Z_octal_Escaped_To_text();
