/*
 * Shows the guide's HTML pages in a text browser with three buttons below it. Form_Load sizes the
 * window and opens the contents page; from then on the browser keeps the history and its signal
 * switches the Back button on and off, while resizeEvent places the controls by hand.
 */
#include "shell/frmHelp.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/os/Program.h"
#include "platform/ui/Twips.h"

namespace {

constexpr double kMargin = 120;
constexpr double kButtonWidth = 1215;
constexpr double kButtonHeight = 375;

}  // namespace

frmHelp::frmHelp() {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(QStringLiteral("Sonvia 4 Help"));
  txtPage = new QTextBrowser(this);
  txtPage->setObjectName(QStringLiteral("txtPage"));
  txtPage->setOpenExternalLinks(true);
  const auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a dialog are auto-default otherwise, and Enter could press one of them.
    b->setAutoDefault(false);
    return b;
  };
  cmdContents = button("cmdContents", QStringLiteral("&Contents"));
  cmdBack = button("cmdBack", QStringLiteral("&Back"));
  cmdClose = button("cmdClose", QStringLiteral("Close"));
  connect(cmdContents, &QPushButton::clicked, this, [this] { cmdContents_Click(); });
  connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
  connect(txtPage, &QTextBrowser::backwardAvailable, cmdBack, &QPushButton::setEnabled);
  // No page has been left yet; backwardAvailable enables the button later.
  cmdBack->setEnabled(false);
}

QString frmHelp::PagesFolder() { return os::ProgramFile(QStringLiteral("\\help")); }
QString frmHelp::ContentsPage() { return PagesFolder() + QStringLiteral("/index.htm"); }

void frmHelp::Form_Load() {
  ui::ResizeTwips(this, 9000, 7500);
  ui::CentreOnScreen(this);
  txtPage->setSearchPaths({PagesFolder()});
  cmdContents_Click();
}

// Going through setSource puts the page being left into the history, so Back can return to it.
void frmHelp::cmdContents_Click() { txtPage->setSource(QUrl::fromLocalFile(ContentsPage())); }
void frmHelp::cmdBack_Click() { txtPage->backward(); }
void frmHelp::cmdClose_Click() { ui::Unload(this); }

void frmHelp::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  const int margin = ui::Px(kMargin);
  const int bw = ui::Px(kButtonWidth), bh = ui::Px(kButtonHeight);
  // With a margin of 8, buttons 25 high and a window 500 high, the buttons start at 467 and the
  // page is 451 high, ending 8 pixels above them.
  const int buttonsTop = height() - margin - bh;
  txtPage->setGeometry(margin, margin, width() - 2 * margin, buttonsTop - 2 * margin);
  cmdContents->setGeometry(margin, buttonsTop, bw, bh);
  cmdBack->setGeometry(2 * margin + bw, buttonsTop, bw, bh);
  cmdClose->setGeometry(width() - margin - bw, buttonsTop, bw, bh);
}

QWidget* frmHelp::CancelButton() { return cmdClose; }
