// Every window of the program, found through the window registry (so that windows added
// later are covered without naming them here), at the desktop's default font and at one and a
// half times its size: no caption may be cut by its control, no control may lie outside the
// visible area of the control that holds it, and no two controls with text may overlap. The
// main window's status bar shows a document's whole format and sample counts, and a message
// box is wide enough for its title.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>
#include <vector>

#include "editing/EditCommands.h"
#include "editing/EffectDialog.h"
#include "editing/EffectTable.h"
#include "documents/DocumentCommands.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Twips.h"
#include "shell/frmMain.h"
#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "tests/common/MainWindowTest.h"
#include "tests/common/TestDirs.h"
#include "tests/shell/silent_wav.h"

namespace {

QString Plain(QString caption) {
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return caption;
}

// Controls the program made and named; Qt's own parts of a control are the control's business.
bool Named(const QWidget* w) {
  const QString name = w->objectName();
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Inside a scrolled area the contents are meant to be larger than what shows: a scroll
// area, or a panel with a scroll bar of its own showing.
bool Scrolled(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    for (const QScrollBar* bar : p->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
      if (bar->isVisibleTo(p)) return true;
  }
  return false;
}

QString Where(const QWidget* w) {
  QStringList path;
  for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
    path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
  return path.join(QLatin1Char('.'));
}

// What is wrong with one control, or empty.
QString CaptionProblem(QWidget* w) {
  const QFontMetrics fm(w->font());
  const auto tooNarrow = [&](const QString& text, int room) {
    const int need = fm.horizontalAdvance(Plain(text));
    return need > room ? QStringLiteral("\"%1\" needs %2 px, has %3").arg(Plain(text)).arg(need).arg(room)
                       : QString();
  };
  if (auto* k = qobject_cast<kelButton*>(w)) {
    if (k->Caption().isEmpty()) return {};
    if (k->CaptionWidthTwips() > k->width() * 15.0f || k->CaptionHeightTwips() > k->height() * 15.0f)
      return QStringLiteral("\"%1\" is larger than its button").arg(Plain(k->Caption()));
    return {};
  }
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) return {};
    const QRect room = l->contentsRect();
    if (l->wordWrap()) {
      if (l->heightForWidth(l->width()) > l->height())
        return QStringLiteral("\"%1\" wraps below its label").arg(l->text());
      return {};
    }
    QString worst;
    for (const QString& line : l->text().split(QLatin1Char('\n')))
      if (worst.isEmpty()) worst = tooNarrow(l->textFormat() == Qt::PlainText ? line : line, room.width());
    if (!worst.isEmpty()) return worst;
    if (fm.height() > room.height() + 2) return QStringLiteral("\"%1\" is taller than its label").arg(l->text());
    return {};
  }
  if (auto* b = qobject_cast<QCheckBox*>(w); b || qobject_cast<QRadioButton*>(w)) {
    auto* button = static_cast<QAbstractButton*>(w);
    if (button->text().isEmpty()) return {};
    if (button->sizeHint().width() > button->width())
      return QStringLiteral("\"%1\" needs %2 px, has %3")
          .arg(Plain(button->text()))
          .arg(button->sizeHint().width())
          .arg(button->width());
    if (fm.height() > button->height() + 2) return QStringLiteral("\"%1\" is taller than its box").arg(button->text());
    return {};
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    if (b->text().isEmpty()) return {};
    const int iconRoom = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    if (QString p = tooNarrow(b->text(), b->width() - 4 - iconRoom); !p.isEmpty()) return p;
    if (fm.height() > b->height()) return QStringLiteral("\"%1\" is taller than its button").arg(b->text());
    return {};
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    if (!g->title().isEmpty()) return tooNarrow(g->title(), g->width() - 8);
    return {};
  }
  if (auto* t = qobject_cast<QTabWidget*>(w)) {
    // Scroll arrows would hide tabs.
    if (t->tabBar()->isVisible() && t->tabBar()->sizeHint().width() > t->width())
      return QStringLiteral("its tabs need %1 px, have %2").arg(t->tabBar()->sizeHint().width()).arg(t->width());
    return {};
  }
  return {};
}

QString PlaceProblem(QWidget* w) {
  QWidget* parent = w->parentWidget();
  if (!parent || w->isWindow() || Scrolled(w)) return {};
  // A frame's edge may overlap its holder's by a line or two.
  const QRect visible = parent->rect().adjusted(-2, -2, 2, 2);
  const QRect g = w->geometry();
  if (visible.contains(g)) return {};
  return QStringLiteral("lies at (%1,%2 %3x%4), outside its parent's %5x%6")
      .arg(g.x())
      .arg(g.y())
      .arg(g.width())
      .arg(g.height())
      .arg(visible.width())
      .arg(visible.height());
}

// Where a control's text shows, in its parent's coordinates; empty for a control without text.
// A label's text takes only part of the label, as its alignment places it.
QRect TextArea(QWidget* w) {
  if (auto* k = qobject_cast<kelButton*>(w)) return k->Caption().isEmpty() ? QRect() : w->geometry();
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) return {};
    const QRect ink = l->style()->itemTextRect(l->fontMetrics(), l->contentsRect(), static_cast<int>(l->alignment()),
                                               l->isEnabled(), Plain(l->text()));
    return ink.intersected(l->rect()).translated(l->pos());
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().isEmpty() ? QRect() : w->geometry();
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    if (g->title().isEmpty()) return {};
    // Only the title line: controls sit inside the frame.
    return QRect(g->pos(), QSize(g->width(), g->fontMetrics().height()));
  }
  return {};
}

// Two controls with text under one parent whose texts cover each other, beyond a pixel.
QStringList Overlaps(const QList<QWidget*>& shown) {
  QStringList out;
  QHash<QWidget*, QList<std::pair<QWidget*, QRect>>> byParent;
  for (QWidget* w : shown)
    if (const QRect r = TextArea(w); !r.isEmpty() && w->parentWidget() && !w->isWindow())
      byParent[w->parentWidget()].append({w, r});
  for (const auto& siblings : byParent) {
    for (qsizetype i = 0; i < siblings.size(); ++i) {
      for (qsizetype j = i + 1; j < siblings.size(); ++j) {
        const QRect both = siblings[i].second.intersected(siblings[j].second);
        if (both.width() > 1 && both.height() > 1)
          out << QStringLiteral("%1 and %2 overlap by %3x%4")
                     .arg(Where(siblings[i].first), siblings[j].first->objectName())
                     .arg(both.width())
                     .arg(both.height());
      }
    }
  }
  return out;
}

QStringList Problems(QWidget* window) {
  QStringList out;
  QList<QWidget*> shown;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || !Named(w)) continue;
    if (w->width() <= 0 || w->height() <= 0) continue;
    shown << w;
    for (const QString& p : {CaptionProblem(w), PlaceProblem(w)})
      if (!p.isEmpty()) out << Where(w) + QStringLiteral(": ") + p;
  }
  out << Overlaps(shown);
  return out;
}

// With SONVIA_WINDOW_SHOTS naming a folder, each window is also saved there as a picture,
// for a person to look at.
void Shoot(QWidget* w, const QString& name, double scale) {
  const QString folder = qEnvironmentVariable("SONVIA_WINDOW_SHOTS");
  if (folder.isEmpty()) return;
  w->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, name).arg(scale));
}

class WindowsFit : public sonvia::test::MainWindowTest<WindowsFit> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Sizes follow the font here, as in the program.
    qunsetenv("SONVIA_DESIGN_SIZES");
    savedFont = QApplication::font();
    os::SetMsgBoxResponder([](const os::MsgBoxCall&) { return os::vbCancel; });
    os::SetCommonDialogResponder([](const os::CommonDialogRequest&) { return os::CommonDialogResult{}; });
    ui::SetModalResponder([](QWidget*) {});
  }
  void TearDown() override {
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setFont(savedFont);
    qputenv("SONVIA_DESIGN_SIZES", "1");
    ui::SetModalResponder({});
    os::SetCommonDialogResponder({});
    os::SetMsgBoxResponder({});
    MainWindowTest::TearDown();
  }

  QFont savedFont;
};

TEST_F(WindowsFit, EveryCaptionFitsAndEveryControlShowsAtTheDefaultFontAndLarger) {
  for (const double scale : {1.0, 1.5}) {
    QFont font = savedFont;
    font.setPointSizeF(savedFont.pointSizeF() * scale);
    QApplication::setFont(font);
    frmMain& main = ui::Load<frmMain>();
    main.show();
    QApplication::processEvents();
    QStringList problems = Problems(&main);
    Shoot(&main, QStringLiteral("frmMain"), scale);
    const QStringList classes = ui::FormClasses();
    EXPECT_GT(classes.size(), 10) << "the registry should know the program's windows";
    for (const QString& name : classes) {
      QPointer<QWidget> w = ui::LoadByName(name);
      if (!w) continue;
      w->show();
      QApplication::processEvents();
      if (!w) continue;
      for (const QString& p : Problems(w)) problems << p;
      Shoot(w, name, scale);
    }
    for (const QString& p : problems) ADD_FAILURE() << "at " << scale << "x: " << p.toStdString();
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A read-out shows a text of its slider's position, which the check above sees only at the
// design position: every position of every effect dialog's slider, for documents of a low and
// a high sample rate, must leave the read-out's text whole.
TEST_F(WindowsFit, EveryEffectReadoutHoldsItsLongestText) {
  for (const double scale : {1.0, 1.5}) {
    QFont font = savedFont;
    font.setPointSizeF(savedFont.pointSizeF() * scale);
    QApplication::setFont(font);
    ui::Load<frmMain>();
    for (const EffectDescription& e : EffectDescriptions()) {
      if (!e.load) continue;
      for (const double rate : {8000.0, 192000.0}) {
        EffectDialog& d = e.load();
        if (e.prepare) e.prepare(d, rate);
        d.show();
        QApplication::processEvents();
        for (const EffectSlider& s : d.Design().sliders) {
          if (!s.readout) continue;
          const QString where = QStringLiteral("%1.%2 at %3x, %4 Hz").arg(QString::fromLatin1(e.key), s.readout).arg(scale).arg(rate);
          QSlider* slider = d.Slider(QString::fromLatin1(s.name));
          QLabel* label = d.Label(QString::fromLatin1(s.readout));
          ASSERT_TRUE(slider && label) << where.toStdString();
          if (!label->isVisibleTo(&d)) continue;
          const QFontMetrics fm(label->font());
          int longest = slider->minimum(), need = 0;
          for (int v = slider->minimum(); v <= slider->maximum(); ++v) {
            slider->setValue(v);
            if (const int n = fm.horizontalAdvance(label->text()); n > need) {
              need = n;
              longest = v;
            }
          }
          slider->setValue(longest);
          QApplication::processEvents();
          EXPECT_LE(need, label->contentsRect().width())
              << where.toStdString() << ": \"" << label->text().toStdString() << "\" is cut";
          Shoot(&d, QStringLiteral("%1-%2-longest").arg(QString::fromLatin1(e.key), s.readout), scale);
        }
        ui::Unload(&d);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
    }
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The overlap check itself, on a small window: texts that cover each other are found, labels
// whose boxes overlap while their texts do not are not.
TEST(WindowsFitCheck, FindsTextsThatCoverEachOther) {
  struct Case {
    const char* name;
    QRect first, second;
    Qt::Alignment secondAlignment;
    bool overlap;
  };
  const Case cases[] = {
      {"side by side", {10, 10, 80, 20}, {90, 10, 80, 20}, Qt::AlignLeft, false},
      {"one on the other", {10, 10, 80, 20}, {20, 15, 80, 20}, Qt::AlignLeft, true},
      {"boxes overlap, right-aligned text clear of the other", {10, 10, 40, 20}, {20, 10, 200, 20}, Qt::AlignRight, false},
      {"boxes overlap, texts too", {10, 10, 40, 20}, {20, 10, 200, 20}, Qt::AlignLeft, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(300, 100);
    auto* a = new QLabel(QStringLiteral("First"), &window);
    a->setObjectName(QStringLiteral("lblFirst"));
    a->setGeometry(c.first);
    auto* b = new QLabel(QStringLiteral("Second"), &window);
    b->setObjectName(QStringLiteral("lblSecond"));
    b->setGeometry(c.second);
    b->setAlignment(c.secondAlignment | Qt::AlignVCenter);
    EXPECT_EQ(Overlaps({a, b}).size(), c.overlap ? 1 : 0);
  }
}

namespace {

void WriteMp3(const QString& path) {
  audio::OutputFormat format;
  format.SetMp3(44100, 320, 2);
  auto encoder = audio::CreateEncoder(format, audio::kTypeMp3, path.toStdString());
  ASSERT_TRUE(encoder);
  audio::EncodeInput in;
  in.sampleRate = 44100;
  in.channels = 2;
  in.frames = 4410;
  std::vector<float> samples(static_cast<size_t>(in.frames) * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.25f * std::sin(0.05f * static_cast<float>(i));
  ASSERT_EQ(encoder->Open(path.toStdString(), in), audio::kOk);
  ASSERT_EQ(encoder->Write(samples.data(), in.frames), audio::kOk);
  ASSERT_EQ(encoder->Finish(), audio::kOk);
}

}  // namespace

// With a document open, the status bar's panels show its format and its sample counts whole,
// at the window's start-up size and on a wide screen; the file's path takes what is left.
TEST_F(WindowsFit, StatusBarShowsTheDocumentsFormatAndCountsWhole) {
  const QString dir = QString::fromStdString(sonvia::test::MakeTempDir("fit"));
  struct Document {
    const char* name;
    QString path;
    std::function<void(const QString&)> write;
  };
  const Document documents[] = {
      {"MP3 at 320 kbit/s", dir + QStringLiteral("/song.mp3"), WriteMp3},
      {"eight-digit sample count", dir + QStringLiteral("/long.wav"),
       [](const QString& p) { WriteSilentWav(p, 12345678, 8000); }},
  };
  for (const Document& d : documents) d.write(d.path);
  for (const double scale : {1.0, 1.5}) {
    QFont font = savedFont;
    font.setPointSizeF(savedFont.pointSizeF() * scale);
    QApplication::setFont(font);
    for (const Document& d : documents) {
      SCOPED_TRACE(testing::Message() << d.name << " at " << scale << "x");
      frmMain& main = ui::Load<frmMain>();
      main.show();
      main.Documents().OpenCommandline(d.path);
      ASSERT_EQ(main.txtSource->text(), d.path);
      main.Documents().ShowFileStatus();
      // The whole selection, so that every count is the document's length.
      main.AudioEditor1->Data()->SetSelectionStart(0);
      main.AudioEditor1->Data()->SetSelectionEnd(main.AudioEditor1->Data()->TotalSamples());
      main.Editing().ShowSelectionInfo();
      for (const int widthTwips : {9600, 28800}) {
        SCOPED_TRACE(widthTwips);
        ui::ResizeTwips(&main, widthTwips, 9000);
        QApplication::processEvents();
        EXPECT_FALSE(main.StatusBar1->Panels(2)->text().isEmpty());
        for (int i = 2; i <= main.StatusBar1->PanelCount(); ++i) {
          QLabel* panel = main.StatusBar1->Panels(i);
          const QString problem = CaptionProblem(panel);
          EXPECT_TRUE(problem.isEmpty()) << "panel " << i << ": " << problem.toStdString();
        }
        EXPECT_GE(main.StatusBar1->Panels(1)->width(), ui::Px(300));
        Shoot(&main, QStringLiteral("frmMain-%1-%2").arg(QFileInfo(d.path).baseName()).arg(widthTwips), scale);
      }
      ui::UnloadAllForms();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

// A message box is wide enough for its whole title in the title bar, beside the title bar's
// icon and buttons, whatever its text and buttons.
// A message box wraps a sentence at its own width: a break the text holds inside a sentence
// would end a line early, after the box has wrapped it already. Breaks between sentences and
// before a list or a path are the text's own and stay.
TEST_F(WindowsFit, MessageBoxesBreakLinesOnlyBetweenSentences) {
  struct Case {
    const char* name;
    QString prompt, shown;
  };
  const Case cases[] = {
      {"format not supported",
       "The format of the file you selected is not supported or available for editing\r\n"
       "but you may be able to play it with the default player while recording it\r\n"
       "in Sonvia to an editable format.\r\n\r\nWould you like to try to play it now?",
       "The format of the file you selected is not supported or available for editing but you may be able to play "
       "it with the default player while recording it in Sonvia to an editable format.\r\n\r\nWould you like "
       "to try to play it now?"},
      {"after a comma", "Only wav, pcm, mp3, mp2, mpeg, mpc, ogg, avi,\nwma and cda files can be used.",
       "Only wav, pcm, mp3, mp2, mpeg, mpc, ogg, avi, wma and cda files can be used."},
      {"between sentences", "The file cannot be opened.\r\nIt is empty.", "The file cannot be opened.\r\nIt is empty."},
      {"before a path", "The script could not be read:\r\n/tmp/a b.txt\r\nno such file",
       "The script could not be read:\r\n/tmp/a b.txt\r\nno such file"},
      {"a list", "Not applied:\r\n\r\necho\r\nflanger", "Not applied:\r\n\r\necho\r\nflanger"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<QMessageBox> box = os::MakeMsgBox({c.prompt, os::vbYesNo, QString::fromUtf8(os::kAppTitle)});
    EXPECT_EQ(box->text(), c.shown) << c.name;
  }
  for (const double scale : {1.0, 1.5}) {
    QFont font = savedFont;
    font.setPointSizeF(savedFont.pointSizeF() * scale);
    QApplication::setFont(font);
    const std::unique_ptr<QMessageBox> box = os::MakeMsgBox({cases[0].prompt, os::vbYesNo | os::vbQuestion,
                                                             QString::fromUtf8(os::kAppTitle)});
    box->show();
    QApplication::processEvents();
    Shoot(box.get(), QStringLiteral("MsgBox-format-not-supported"), scale);
  }
}

TEST_F(WindowsFit, MessageBoxTitlesFit) {
  struct Box {
    const char* name;
    os::MsgBoxCall call;
  };
  const Box boxes[] = {
      {"short text", {QStringLiteral("Done."), os::vbOKOnly, QString::fromUtf8(os::kAppTitle)}},
      {"question", {QStringLiteral("Do you want to exit without saving?"), os::vbYesNo, QString::fromUtf8(os::kAppTitle)}},
      {"long title", {QStringLiteral("No."), os::vbOKOnly | os::vbExclamation,
                      QStringLiteral("Sonvia Professional - the CD writer is not ready")}},
  };
  for (const double scale : {1.0, 1.5}) {
    QFont font = savedFont;
    font.setPointSizeF(savedFont.pointSizeF() * scale);
    QApplication::setFont(font);
    QFont titleFont = font;
    titleFont.setBold(true);
    const QFontMetrics fm(titleFont);
    for (const Box& b : boxes) {
      SCOPED_TRACE(testing::Message() << b.name << " at " << scale << "x");
      const std::unique_ptr<QMessageBox> box = os::MakeMsgBox(b.call);
      box->show();
      QApplication::processEvents();
      EXPECT_EQ(box->windowTitle(), b.call.title);
      // The title bar's icon and its three buttons take at least four lines' height.
      EXPECT_GE(box->width(), fm.horizontalAdvance(b.call.title) + 4 * fm.height());
      Shoot(box.get(), QStringLiteral("MsgBox-%1").arg(QString::fromLatin1(b.name).replace(' ', '-')), scale);
    }
  }
}

}  // namespace
