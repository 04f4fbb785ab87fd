/*
 * Cleans text typed in preference fields and reads numbers from it. Port and connection-type texts
 * go through LeadingNumber, are range-checked while still 64 bits wide, and are then settled by
 * App's check functions. Free text goes through Line, and Apply writes a result back only when it
 * differs from the field. Password also remembers the last accepted text, as a property of the
 * field's own line edit.
 */
#include "preferences/FieldFilters.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "platform/controls/DesktopTextArea.h"
#include "platform/controls/DesktopTextField.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

#include <QLineEdit>

#include <QRegularExpression>

namespace FieldFilters {

long long LeadingNumber(const QString& text) {
  // At most 18 digits are captured, so toLongLong cannot overflow; "995abc" gives 995.
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d{1,18})"));
  const QRegularExpressionMatch m = number.match(text);
  return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

int Port(const QString& text, int defaultPort) {
  const long long n = LeadingNumber(text);
  // The range is tested before narrowing: 4294967376 cast straight to int would become 80, a valid
  // port.
  return App::instance().VrifPort(n < 1 || n > 65535 ? 0 : int(n), defaultPort);
}

QString PortText(const QString& text, int defaultPort) {
  return text.isEmpty() ? text : QString::number(Port(text, defaultPort));
}

void FillEmptyPort(platform::DesktopTextField* field, int defaultPort) {
  if (field->Text().isEmpty()) field->setText(QString::number(defaultPort));
}

int SockType(const QString& text, bool secure) {
  const long long n = LeadingNumber(text);
  return App::instance().VrifSockType(n < 0 || n > 9 ? -1 : int(n), secure);
}

QString Line(const QString& text, int maxLength) {
  return Fncts::PurgeTexte(text, maxLength, QStringLiteral("\t"), QString(), false, true);
}

void Password(platform::DesktopTextField* field, int maxLength) {
  static const char* const kAccepted = "kgAcceptedPassword";
  QLineEdit* edit = field->lineEdit();
  if (!Storage::Packable(field->Text())) {
    // Empty when nothing has been accepted yet.
    const QString accepted = edit->property(kAccepted).toString();
    // Back to what was there: this handler runs again on it and finds it clean.
    field->setText(accepted);
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(Localisation::Txt_MdpSansTab(), QString(), Localisation::Btn_Ok(), QString(), QString(), 1,
                       nullptr, true);
    return;
  }
  const QString cleaned = Line(field->Text(), maxLength);
  edit->setProperty(kAccepted, cleaned);
  Apply(field, cleaned);
}

void Apply(platform::DesktopTextField* field, const QString& cleaned) {
  // This test also ends the recursion when setText runs the change handler again with the cleaned
  // text.
  if (field->Text() == cleaned) return;
  Fncts::BeepNbT(1);
  field->setText(cleaned);
}

void Apply(platform::DesktopTextArea* area, const QString& cleaned) {
  if (area->Text() == cleaned) return;
  Fncts::BeepNbT(1);
  area->setText(cleaned);
}

}  // namespace FieldFilters
