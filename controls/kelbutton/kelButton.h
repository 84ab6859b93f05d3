#pragma once
// The flat push button of the KelButton library.

#include <QWidget>

#if defined(KELBUTTON_LIBRARY)
#define KELBUTTON_EXPORT Q_DECL_EXPORT
#else
#define KELBUTTON_EXPORT Q_DECL_IMPORT
#endif

class KELBUTTON_EXPORT kelButton : public QWidget {
  Q_OBJECT
 public:
  explicit kelButton(QWidget* parent = nullptr);
  ~kelButton() override;

 signals:
  void Click();
};
