#pragma once
// A one-line text field.

#include "platform/controls/DesktopControl.h"

#include <functional>

class QLineEdit;

namespace platform {

class DesktopTextField : public DesktopControl {
public:
  DesktopTextField(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  QString Text() const;
  // Any change of text, by the user or by the program, runs TextChanged.
  void setText(const QString& text);
  bool ReadOnly() const;
  void setReadOnly(bool v);

  enum class TextAlignments { Default = 0, Left = 1, Center = 2, Right = 3 };
  void setTextAlignment(TextAlignments a);
  TextAlignments TextAlignment() const { return alignment_; }

  // A mask of "9"s lets the user type digits only, at most one per "9"; other masks
  // follow Qt's input-mask syntax. Text set by the program is not filtered.
  QString InputMask() const { return mask_; }
  void setInputMask(const QString& mask);
  // 0: no limit.
  int MaximumCharactersAllowed() const;
  void setMaximumCharactersAllowed(int n);

  // A password field shows bullets for what is typed.
  bool Password() const;
  void setPassword(bool v);

  bool HasBorder() const;
  void setHasBorder(bool v);
  // Fixed colours, the same in the light and the dark appearance.
  void setTextColor(const QColor& c);
  void setBackgroundColor(const QColor& c);
  QColor TextColor() const;
  QColor BackgroundColor() const;

  int SelectionStart() const;
  int SelectionLength() const;
  void setSelectionStart(int start);
  void setSelectionLength(int length);
  void SelectAll();

  std::function<void()> TextChanged;
  std::function<void()> FocusReceived;
  std::function<void()> FocusLost;
  // Answer true to keep the key from the field.
  std::function<bool(const QString& key)> KeyDown;

  QLineEdit* lineEdit() const;

private:
  TextAlignments alignment_ = TextAlignments::Default;
  QString mask_;
};

}  // namespace platform
