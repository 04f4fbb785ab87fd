/*
 * Builds the program's four file type descriptions and hands them out as plain pointers.
 * InitProperties empties the shared state, then _Initialize fills it through define; the accessors
 * give null before that.
 */
#include "app/FileTypes.h"

namespace FileTypes {

namespace {

// The type is filled in while still modifiable, then shared as const. Both the global list and the
// caller's pointer own it.
std::shared_ptr<const platform::FileType> define(const QString& name, const QString& extensions,
                                                 const QString& macType, const QString& macCreator,
                                                 const QString& conformsTo) {
  auto t = std::make_shared<platform::FileType>();
  t->Name = name;
  t->Extensions = extensions;
  t->MacType = macType;
  t->MacCreator = macCreator;
  t->MIMEType = QString();
  t->Imported = true;
  t->ConformsTo = conformsTo;
  pAllFileTypes.push_back(t);
  // Taking the text form registers the type with the desktop layer.
  (void)t->text();
  return t;
}

}  // namespace

// The list is cleared as well as the four pointers, since either would keep a type alive.
void InitProperties() {
  pQueApp.reset();
  pQueText.reset();
  pAny.reset();
  pAcceptDrop.reset();
  pAllFileTypes.clear();
}

// A second run without InitProperties would replace the four pointers but leave the earlier types
// in the list.
void _Initialize() {
  // Applications here are desktop entries (or executables, which have no extension).
  pQueApp = define(QStringLiteral("app/exe"), QStringLiteral(".desktop"), QString(), QStringLiteral("????"), QString());
  pQueText = define(QStringLiteral("text"), QStringLiteral(".txt"), QString(), QString(), QStringLiteral("public.text"));
  pAny = define(QStringLiteral("any"), QStringLiteral(".*"), QStringLiteral("????"), QString(), QString());
  pAcceptDrop = define(QStringLiteral("acceptdrop"), QString(), QString(), QString(), QString());
}

// The callers get no ownership: these pointers are valid only until InitProperties runs again.
const platform::FileType* QueApp() { return pQueApp.get(); }
const platform::FileType* QueText() { return pQueText.get(); }
const platform::FileType* Any() { return pAny.get(); }
const platform::FileType* AcceptDrop() { return pAcceptDrop.get(); }

}  // namespace FileTypes
