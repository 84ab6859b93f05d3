#include "controls/kelbutton/kelButton.h"

kelButton::kelButton(QWidget* parent) : QWidget(parent) {}

kelButton::~kelButton() = default;
