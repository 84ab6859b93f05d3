#pragma once
// Tab strip whose tabs wrap into several rows, and a page control built on it.
//
// MultiRowTabBar lays its visible tabs out in rows across its whole width: either a fixed
// number of tabs per row (SetTabsPerRow, like a page control designed with four rows of
// four tabs) or, with 0 tabs per row, as many as fit by their captions. The tabs of a row
// share the row's width. The row holding the current tab is always the one next to the
// page (the bottom row); the other rows keep their cyclic order above it, so choosing a
// tab in an upper row rotates the rows, as the multi-row tab controls of the desktop do.
//
// Hidden tabs take no room. Hiding the current tab moves the current tab to the next
// visible one (or the previous one when there is none after it), so when all tabs but one
// are hidden that one is current; with every tab hidden there is no current tab (-1).
// currentChanged(index) is raised on every change of the current tab, by the user (click,
// Left/Right keys) or by code.
//
// MultiRowTabWidget puts such a bar over a stack of pages, one page per tab, and shows the
// page of the current tab.

#include <QFrame>
#include <QString>
#include <QWidget>
#include <vector>

class QStackedWidget;

namespace ui {

class MultiRowTabBar : public QWidget {
  Q_OBJECT
 public:
  explicit MultiRowTabBar(QWidget* parent = nullptr);

  int addTab(const QString& text);
  int count() const { return static_cast<int>(tabs_.size()); }
  QString tabText(int index) const;
  void setTabText(int index, const QString& text);
  bool isTabVisible(int index) const;
  void setTabVisible(int index, bool visible);
  // The first tab whose caption is exactly text, or -1.
  int indexOfText(const QString& text) const;

  int currentIndex() const { return current_; }
  // Hidden tabs and indexes out of range are refused (the current tab stays).
  void setCurrentIndex(int index);

  // 0 = as many tabs in a row as fit the width.
  int tabsPerRow() const { return tabsPerRow_; }
  void setTabsPerRow(int n);

  // Layout at the current width: number of rows, a tab's row in tab order (-1 when
  // hidden), its row counted from the page (0 = next to the page), and where it is drawn.
  int rowCount() const;
  int rowOfTab(int index) const;
  int visualRowOfTab(int index) const;
  QRect tabRect(int index) const;
  int tabAt(const QPoint& pos) const;
  int rowHeight() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 signals:
  void currentChanged(int index);
  // The number of rows (and so the bar's height) changed.
  void rowsChanged(int rows);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  struct Tab {
    QString text;
    bool visible = true;
  };
  struct Placed {
    int row = -1;   // in tab order
    int x = 0;
    int width = 0;
  };
  std::vector<Placed> Compute(int width, int* rows) const;
  void Relayout();
  void Ensure() const;  // lays out again when the width changed since the last layout
  int NaturalWidth(const Tab& t) const;
  void MoveCurrent(int step);

  std::vector<Tab> tabs_;
  mutable std::vector<Placed> placed_;
  mutable int rows_ = 0;
  mutable int layoutWidth_ = -1;
  int current_ = -1;
  int tabsPerRow_ = 0;
};

// A page control: a multi-row tab bar over the pages.
class MultiRowTabWidget : public QWidget {
  Q_OBJECT
 public:
  explicit MultiRowTabWidget(QWidget* parent = nullptr);

  // Adds a page (the control takes it as its own) with its tab caption; returns its index.
  int addTab(QWidget* page, const QString& text);
  int count() const { return bar_->count(); }
  QWidget* widget(int index) const;
  int currentIndex() const { return bar_->currentIndex(); }
  void setCurrentIndex(int index) { bar_->setCurrentIndex(index); }
  QString tabText(int index) const { return bar_->tabText(index); }
  void setTabText(int index, const QString& text) { bar_->setTabText(index, text); }
  bool isTabVisible(int index) const { return bar_->isTabVisible(index); }
  void setTabVisible(int index, bool visible) { bar_->setTabVisible(index, visible); }
  int indexOfText(const QString& text) const { return bar_->indexOfText(text); }
  void setTabsPerRow(int n) { bar_->setTabsPerRow(n); }
  MultiRowTabBar* tabBar() const { return bar_; }

 signals:
  void currentChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Arrange();
  void ShowPage(int index);

  MultiRowTabBar* bar_;
  QFrame* frame_;
  QStackedWidget* stack_;
  std::vector<QWidget*> pages_;
};

}  // namespace ui
