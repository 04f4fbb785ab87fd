// The French interface leaves no English on screen where English was found: the Edit and
// File menus, the help tags of the outgoing-server dialog, the default signature, the
// history export's prompt and Qt's own file dialog.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "preferences/WinSMTP.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

std::string str(const QString& text) { return text.toStdString(); }

// Every text of the program's catalogue in one language.
QSet<QString> catalogue(const char* language) {
  Localisation::SetLanguage(QString::fromLatin1(language));
  QSet<QString> texts;
  for (const auto& e : Localisation::Entries()) texts.insert(e.text());
  return texts;
}

class FrenchInterface : public ::testing::Test {
protected:
  void SetUp() override {
    english_ = catalogue("en");
    french_ = catalogue("fr");
    app_ = std::make_unique<App>();
  }
  void TearDown() override {
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
    Localisation::SetLanguage(QString());
  }
  // A text the French interface may show: one of the French catalogue's, never only English.
  void expectFrench(const QString& text, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_TRUE(french_.contains(text)) << "not a French text: " << str(text);
  }

  QSet<QString> english_, french_;
  std::unique_ptr<App> app_;
};

TEST_F(FrenchInterface, EveryMenuItemSpeaksFrench) {
  MenuBar1& bar = MenuBar1::instance();
  int items = 0;
  for (int m = 0; m < bar.Count(); ++m) {
    platform::DesktopMenuItem* menu = bar.MenuAt(m);
    expectFrench(menu->Text(), "menu title");
    for (int i = 0; i < menu->Count(); ++i) {
      platform::DesktopMenuItem* item = menu->MenuAt(i);
      // The product's own name is the same in every language.
      if (item->IsSeparator() || item->Text() == QLatin1String("Kestrelgate")) continue;
      expectFrench(item->Text(), qPrintable(item->Name()));
      ++items;
    }
  }
  EXPECT_EQ(items, 17);
  EXPECT_EQ(str(bar.FindItem("EditUndo")->Text()), "Annuler");
  EXPECT_EQ(str(bar.FindItem("FichierQuitter")->Text()), "Quitter");
}

TEST_F(FrenchInterface, TheOutgoingServerDialogsHelpTagsSpeakFrench) {
  // Built, not opened: its opening hides the help tags when the option is off.
  WinSMTP& dialog = *new WinSMTP();
  int tips = 0;
  for (int i = 0; i < dialog.ControlCount(); ++i) {
    const platform::DesktopControl* c = dialog.ControlAt(i);
    if (c->Tooltip().isEmpty()) continue;
    expectFrench(c->Tooltip(), qPrintable(c->Name()));
    EXPECT_FALSE(english_.contains(c->Tooltip())) << str(c->Tooltip());
    ++tips;
  }
  EXPECT_EQ(tips, 3) << "the connection type, the mode and the copy button";
  EXPECT_TRUE(dialog.EditFieldSSLTypeOut()->Tooltip().contains(QStringLiteral("TLS 1.2 ou plus récent")));
}

TEST_F(FrenchInterface, TheDefaultSignatureIsInTheInterfaceLanguageWithoutMarker) {
  const std::map<const char*, const char*> expected = {{"fr", "--\nEnvoyé avec Kestrelgate"},
                                                       {"en", "--\nSent from Kestrelgate"},
                                                       // No catalogue: the French default.
                                                       {"xx", "--\nEnvoyé avec Kestrelgate"}};
  for (const auto& [language, signature] : expected) {
    Localisation::SetLanguage(QString::fromLatin1(language));
    EXPECT_EQ(str(Storage::DefaultSignature()), signature) << language;
  }
}

TEST_F(FrenchInterface, TheHistoryExportAsksForAFileName) {
  // It is a save-file dialog: its prompt names no folder to pick.
  for (const char* language : {"fr", "en"}) {
    Localisation::SetLanguage(QString::fromLatin1(language));
    const QString prompt = Localisation::Txt_SelectDossSauv();
    EXPECT_FALSE(prompt.contains(QStringLiteral("dossier"), Qt::CaseInsensitive)) << str(prompt);
    EXPECT_FALSE(prompt.contains(QStringLiteral("folder"), Qt::CaseInsensitive)) << str(prompt);
  }
  Localisation::SetLanguage(QStringLiteral("fr"));
  EXPECT_EQ(str(Localisation::Txt_SelectDossSauv()), "Enregistrer l'historique sous :");
}

// Qt's own widgets (its file dialog, used for the history export and the attachments)
// take Qt's catalogue of the interface language.
TEST_F(FrenchInterface, QtsFileDialogSpeaksTheInterfaceLanguage) {
  auto texts = [](const char* language) {
    Localisation::SetLanguage(QString::fromLatin1(language));
    EXPECT_EQ(Localisation::CurrentLanguage(), QString::fromLatin1(language));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();  // its widgets are made by the time it shows
    std::map<QString, QString> out;
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
      if (auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name))) out[QString::fromLatin1(name)] = label->text();
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
      for (QAbstractButton* button : box->buttons()) out[QStringLiteral("button %1").arg(int(box->buttonRole(button)))] = button->text();
    dialog.hide();
    return out;
  };
  const auto english = texts("en");
  const auto french = texts("fr");
  ASSERT_GE(english.size(), 5u);
  ASSERT_EQ(french.size(), english.size());
  for (const auto& [name, text] : english) {
    SCOPED_TRACE(str(name));
    EXPECT_NE(str(french.at(name)), str(text)) << "Qt's French catalogue (qt6-translations-l10n) is not in use";
  }
  EXPECT_EQ(str(french.at("lookInLabel")), "Voir dans :");
}

}  // namespace
