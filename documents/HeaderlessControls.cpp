/*
 * Builds groups of option buttons that pass a number to the caller when clicked. Buttons count
 * from 1, in their object names, in the caller's array and in the callback. The widgets get Qt
 * parents, which own and delete them, so the array merely borrows the pointers.
 */
#include "documents/HeaderlessControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace docs {

QRadioButton* OptionButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QRadioButton(caption, parent);
  b->setObjectName(name);
  return b;
}

QGroupBox* FrequencyGroup(QWidget* owner, const QString& title, int count, int rows, QRadioButton** buttons,
                          const std::function<void(int)>& clicked) {
  auto* group = new QGroupBox(title, owner);
  auto* grid = new QGridLayout(group);
  for (int i = 1; i <= count; ++i) {
    // Button i takes rate i - 1, so button 5 reads "11025 ". The count must not exceed the rate
    // table, and the array needs count + 1 slots.
    buttons[i] = OptionButton(group, QStringLiteral("F%1").arg(i), QString::fromLatin1(kHeaderlessRates[i - 1].caption));
    // Fills downwards first: with four rows, button 6 lands in row 1 of column 1.
    grid->addWidget(buttons[i], (i - 1) % rows, (i - 1) / rows);
    QObject::connect(buttons[i], &QRadioButton::clicked, owner, [clicked, i] { clicked(i); });
  }
  return group;
}

QGroupBox* ChannelsGroup(QWidget* owner, QRadioButton** buttons, const std::function<void(int)>& clicked) {
  auto* group = new QGroupBox(QStringLiteral("Channels"), owner);
  auto* column = new QVBoxLayout(group);
  buttons[1] = OptionButton(group, QStringLiteral("P1"), QStringLiteral("Mono"));
  buttons[2] = OptionButton(group, QStringLiteral("P2"), QStringLiteral("Stereo"));
  for (int i = 1; i <= 2; ++i) {
    column->addWidget(buttons[i]);
    QObject::connect(buttons[i], &QRadioButton::clicked, owner, [clicked, i] { clicked(i); });
  }
  return group;
}

}  // namespace docs
