#pragma once
// Layout pieces the burner's windows share. The windows are laid out by the font in force, so
// that no caption is cut whatever the desktop's font size.

#include <QString>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QWidget;
class kelButton;

namespace burnlayout {

// Puts each caption (a label of `parent`) and its field on a row of the grid from `row` on;
// returns the next free row.
int AddFields(QGridLayout* grid, QWidget* parent, int row,
              std::initializer_list<std::pair<const char*, QWidget*>> fields);

// A label of the window with a name a dialog or a test finds it by.
QLabel* Text(QWidget* parent, const char* name, const QString& text = QString());

// A push button of the program's own kind, at least the designed size.
kelButton* Button(QWidget* parent, const char* name, const QString& caption);

// The buttons at the right end of a row.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons);

// Escape with no modifier: the key that closes a dialog.
bool IsEscape(const QKeyEvent* e);

}  // namespace burnlayout
