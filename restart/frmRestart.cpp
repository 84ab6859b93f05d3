#include "restart/frmRestart.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/os/Program.h"
#include "platform/os/Shell.h"
#include "restart/modRestart.h"

namespace {

// The window is laid out in twips, 15 to the pixel, like the editor's windows.
constexpr int kTwipsPerPixel = 15;
int Px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

constexpr int kDesignWidth = 6435, kDesignHeight = 3855;
constexpr int kTextLeft = 1200;  // where the two texts start, right of the logo

QLabel* Text(QWidget* parent, const char* name, const QString& text, double points, QColor colour) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  QFont f = l->font();
  f.setPointSizeF(points);
  f.setBold(true);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  l->setAttribute(Qt::WA_TranslucentBackground);
  return l;
}

}  // namespace

frmRestart::frmRestart() {
  setObjectName(QStringLiteral("frmRestart"));
  setWindowTitle(QStringLiteral("Restart"));
  // A fixed dialog border without a control box, minimise or maximise button or task-bar entry.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::Tool);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFrameShape(QFrame::Box);

  const QString logoFile = QStringLiteral(":/icons/sonvia.svg");
  const QIcon logo = QFile::exists(logoFile) ? QIcon(logoFile) : QIcon();
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(logo.pixmap(Px(480), Px(480)));
  imgLogo = new QLabel(this);
  imgLogo->setObjectName(QStringLiteral("imgLogo"));
  imgLogo->setPixmap(logo.pixmap(Px(720), Px(720)));

  // Colours of the design: &H00C00000& and &H00800000& (blue, green, red).
  Label3 = Text(this, "Label3", QStringLiteral("Restarting, please wait"), 18, QColor(0, 0, 0xC0));
  Label2 = Text(this, "Label2", QStringLiteral("."), 13.5, QColor(0, 0, 0x80));

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(3000);
  // A coarse timer may fire up to 5 % early; the wait is three whole seconds.
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(250);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
}

void frmRestart::Form_Load() {
  // The design size, wider where the title needs more room in the font in force (the dots
  // may run past the frame; they never reach its edge in three seconds).
  const int titleRight = Px(kTextLeft) + Label3->sizeHint().width() + Px(405);
  const int width = std::max(Px(kDesignWidth), titleRight);
  const int lineHeight = Label3->sizeHint().height();
  const int dotsHeight = Label2->sizeHint().height();
  const int block = lineHeight + Px(120) + dotsHeight;  // the title and the dots under it
  const int height = std::max(Px(kDesignHeight), block + Px(960));
  setFixedSize(width, height);
  // The frame keeps the same margin all round; the title and the dots stand in its middle.
  Label1->setGeometry(Px(120), Px(120), width - Px(240), height - Px(240));
  const int top = Label1->geometry().center().y() - block / 2;
  imgLogo->setGeometry(Px(360), Label1->geometry().center().y() - Px(360), Px(720), Px(720));
  Image1->setGeometry(Label1->geometry().right() - Px(600), Label1->geometry().bottom() - Px(600), Px(480), Px(480));
  Label3->setGeometry(Px(kTextLeft), top, Label3->sizeHint().width(), lineHeight);
  Label2->setGeometry(Px(kTextLeft), top + lineHeight + Px(120), width - Px(kTextLeft) - Px(240), dotsHeight);
  Label2->show();

  // Centred on the screen.
  QRect screen(0, 0, 0, 0);
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
  move(screen.left() + (screen.width() - width) / 2, screen.top() + (screen.height() - height) / 2);
  m_Ticks = 0;
  Timer2->start();
}

void frmRestart::Timer1_Timer() {
  Timer1->stop();
  // The editor beside this program; quoted so that a folder name with spaces stays one path.
  const QString editor = os::ProgramFile(QStringLiteral("\\Sonvia4"));
  lStartedWindow = os::StartAndFindWindow(QLatin1Char('"') + editor + QLatin1Char('"'));
  QApplication::processEvents();
  hide();
  deleteLater();
}

void frmRestart::Timer2_Timer() {
  ++m_Ticks;
  Label2->setText(Label2->text() + u'.');
  if (m_Ticks >= 1000) {
    Timer2->stop();
    Label2->hide();
  }
}
