/*
 * Builds the small layout pieces shared by the burner's windows: captioned grid rows, named
 * labels, buttons and right-aligned button rows.
 */
#include "burning/BurnLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "controls/kelbutton/kelButton.h"
#include "platform/ui/Twips.h"

namespace burnlayout {

// Rows are filled in the order given. Eight fields starting at row 1 take rows 1 to 8, and 9 is
// returned.
int AddFields(QGridLayout* grid, QWidget* parent, int row,
              std::initializer_list<std::pair<const char*, QWidget*>> fields) {
  for (const auto& [caption, field] : fields) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(field, row, 1);
    ++row;
  }
  return row;
}

QLabel* Text(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

kelButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new kelButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setMinimumSize(ui::Px(1215), ui::Px(375));
  return b;
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  // The stretch comes first, so it takes the spare width and pushes the buttons right.
  row->addStretch();
  for (QWidget* b : buttons) row->addWidget(b);
  return row;
}

// The modifiers must match exactly, so Shift+Escape does not count.
bool IsEscape(const QKeyEvent* e) { return e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier; }

}  // namespace burnlayout
