// The command classes of the window folders, the connection of every item to its command,
// and the window's own Options and Tool box commands.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QtDebug>

#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "burning/BurnCommands.h"
#include "documents/DocumentCommands.h"
#include "editing/EditCommands.h"
#include "editing/EffectCommands.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "shell/frmMain.h"
#include "transport/TransportCommands.h"

namespace {

// Connects one row to the signal of its item that stands for a click. A checked menu item
// changes its check only through its handler: the automatic toggle of a click is undone
// before the handler runs. False when the item is of no kind a row can drive.
bool ConnectRow(QObject* item, const app::CommandRow& row, QObject* context) {
  // A toolbar row is handled first and apart, because its presses arrive through two signals of
  // its own and go to the row's button and buttonMenu handlers. A click handler on such a row is
  // not connected, and a toolbar row with neither of the two counts as a failure.
  if (auto* tb = qobject_cast<KeyedToolBar*>(item)) {
    if (row.button) QObject::connect(tb, &KeyedToolBar::ButtonClick, context, row.button);
    if (row.buttonMenu) QObject::connect(tb, &KeyedToolBar::ButtonMenuClick, context, row.buttonMenu);
    return row.button || row.buttonMenu;
  }
  if (!row.click) return false;
  // Each connection gets its own copy of the handler, so it keeps working when the vector that
  // holds the row grows or is assigned anew.
  const std::function<void()> run = row.click;
  if (auto* a = qobject_cast<QAction*>(item)) {
    QObject::connect(a, &QAction::triggered, context, [a, run](bool) {
      // Qt has already flipped the check when triggered arrives. An item that was checked now
      // reads false, is put back to true here, and the handler sees the state from before the
      // click. Setting a check from code sends toggled but not triggered, so a handler that
      // changes the check does not start itself again.
      if (a->isCheckable()) {
        const QSignalBlocker block(a);
        a->setChecked(!a->isChecked());
      }
      run();
    });
  } else if (auto* label = qobject_cast<FrameClickLabel*>(item)) {
    QObject::connect(label, &FrameClickLabel::Click, context, run);
  } else if (auto* kel = qobject_cast<kelButton*>(item)) {
    QObject::connect(kel, &kelButton::Click, context, run);
  } else if (auto* list = qobject_cast<QComboBox*>(item)) {
    // Setting the list index from code runs the selection handling too.
    QObject::connect(list, &QComboBox::currentIndexChanged, context, run);
  } else if (auto* field = qobject_cast<QLineEdit*>(item)) {
    // textChanged also follows setText from code, so filling the field runs the handler as typing
    // does.
    QObject::connect(field, &QLineEdit::textChanged, context, run);
  } else if (auto* scroll = qobject_cast<QScrollBar*>(item)) {
    QObject::connect(scroll, &QScrollBar::valueChanged, context, run);
  } else if (auto* slider = qobject_cast<QSlider*>(item)) {
    // The handler waits until the user lets go of the handle; setValue from code does not run it,
    // unlike the scroll bar's valueChanged.
    QObject::connect(slider, &QSlider::sliderReleased, context, run);
  } else if (auto* timer = qobject_cast<QTimer*>(item)) {
    QObject::connect(timer, &QTimer::timeout, context, run);
  } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
    // Check boxes, radio buttons and push buttons end up here. setChecked does not send clicked,
    // so code can set their state without running the handler.
    QObject::connect(button, &QAbstractButton::clicked, context, run);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The menus, toolbars and controls must be built first: the command classes receive the pointers
// as they are at this moment, and a widget created later would not reach them. m_Services and
// tbAudioEdit are dereferenced here, so both must be set. ConnectHandlers comes after this, as it
// asks all five objects for their rows.
void frmMain::MakeCommands() {
  DocumentWidgets d;
  d.StatusBar1 = StatusBar1;
  d.mnuFileInformation = mnuFileInformation;
  d.mnuFavBar = mnuFavBar;
  d.mnuFavorites = mnuFavorites;
  d.tbPlayAndRecord = tbPlayAndRecord;
  d.AmpBar = AmpBar;
  d.ProgressBar1 = ProgressBar1;
  m_Documents = std::make_unique<DocumentCommands>(*m_Services, d);

  m_Editing = std::make_unique<EditCommands>(
      *m_Services, EditWidgets{mnuFileInformation, mnuSelectAll, mnuWaveForm, mnuSpectral, tbTools, tbProTools,
                               tbAudioEdit, tbZoom, StatusBar1, txtSelStart, txtSelEnd, txtZHstart, txtZHend,
                               imgBumpLeft, imgBumpRight, lblSelectAll, lstIndex, chHScaleGrid, chVScaleGrid, chSelect,
                               chHScale, chVScale});
  // The address of nFFTPoints is passed, not its value, so a later change on either side is seen
  // by both.
  m_Effects = std::make_unique<EffectCommands>(*m_Services, EffectWidgets{GraphicEqualizer, tbSound, &nFFTPoints});

  TransportControls t;
  t.tbPlayAndRecord = tbPlayAndRecord;
  t.tbSound = tbSound;
  t.mnuPlay = mnuPlay;
  t.mnuPausePlay = mnuPausePlay;
  t.mnuStopPlay = mnuStopPlay;
  t.mnuResumePlay = mnuResumePlay;
  t.mnuStartRecord = mnuStartRecord;
  t.mnuStopRecord = mnuStopRecord;
  t.mnuLeft = mnuLeft;
  t.mnuRight = mnuRight;
  t.mnuAGC = mnuAGC;
  t.mnuViewEqualizer = mnuViewEqualizer;
  t.AmpBar = AmpBar;
  t.TimerAmpBar = TimerAmpBar;
  t.picEqualizer = picEqualizer;
  t.GraphicEqualizer = GraphicEqualizer;
  t.sldEqualizer = sldEqualizer;
  // The lambda looks up m_Effects when it is called, so the transport commands can apply the
  // equalizer without knowing the effect commands.
  t.ApplyGraphicEqualizer = [this] { m_Effects->ApplyGraphicEqualizer(); };
  t.cmdDevices = cmdDevices;
  t.cmbDevOutput = cmbDevOutput;
  t.cmbDevInput = cmbDevInput;
  t.cmbSrcOutput = cmbSrcOutput;
  t.cmbSrcInput = cmbSrcInput;
  t.VolumeButtonOut = VolumeButtonOut;
  t.VolumeButtonInput = VolumeButtonInput;
  t.sldrVolBalanceOut = sldrVolBalanceOut;
  t.sldrVolBalanceInp = sldrVolBalanceInp;
  t.chSelectOutput = chSelectOutput;
  t.chSelectInput = chSelectInput;
  t.cmdAdvancedOutput = cmdAdvancedOutput;
  t.cmdAdvancedInput = cmdAdvancedInput;
  m_Transport = std::make_unique<TransportCommands>(*m_Services, t);

  m_Burning = std::make_unique<BurnCommands>(
      *m_Services, BurnWidgets{mnuBurn, tbAudioEdit->ButtonMenu(QStringLiteral("Tools"), QStringLiteral("Burn"))});
}

// Runs once, after MakeCommands. Assigning m_Rows replaces the rows but leaves connections in
// place, so a second run would make a click call its handler twice.
void frmMain::ConnectHandlers() {
  m_Rows = {
      // View, Tools and Help: the window's own.
      {.item = "mnuEditorToolbar", .click = [this] { mnuEditorToolbar_Click(); }},
      {.item = "mnutbTools", .click = [this] { mnutbTools_Click(); }},
      {.item = "mnuProTools", .click = [this] { mnuProTools_Click(); }},
      {.item = "mnuTBTop", .click = [this] { mnuTBTop_Click(); }},
      {.item = "mnuTBBottom", .click = [this] { mnuTBBottom_Click(); }},
      {.item = "mnuSetup", .click = [this] { mnuSetup_Click(); }},
      {.item = "mnuToolbox", .click = [this] { mnuToolbox_Click(); }, .enabling = app::Enabling::Source},
      {.item = "mnuHelp", .click = [this] { mnuHelp_Click(); }},
      {.item = "mnuAbout", .click = [this] { mnuAbout_Click(); }},
      {.item = "tbFileAndEdit", .button = [this](QAction* b) { tbFileAndEdit_ButtonClick(b); }},
      {.item = "tbSystem", .button = [this](QAction* b) { tbSystem_ButtonClick(b); }},
      // The side panel's layout.
      {.item = "VScroll1", .click = [this] { VScroll1_Change(); }},
      {.item = "imgHide", .click = [this] { imgHide_Click(); }},
      {.item = "imgShow", .click = [this] { imgShow_Click(); }},
      {.item = "imgPlayVolumeUp", .click = [this] { imgPlayVolumeUp_Click(); }},
      {.item = "imgPlayVolumeDown", .click = [this] { imgPlayVolumeDown_Click(); }},
      {.item = "imgRecordVolumeUp", .click = [this] { imgRecordVolumeUp_Click(); }},
      {.item = "imgRecordVolumeDown", .click = [this] { imgRecordVolumeDown_Click(); }},
      {.item = "imgScaleUp", .click = [this] { imgScaleUp_Click(); }},
      {.item = "imgScaleDown", .click = [this] { imgScaleDown_Click(); }},
  };
  // The braces make a list of constant elements, which cannot be moved from. Taking each one by
  // value gives a copy whose rows can then be moved into m_Rows.
  for (app::CommandRows rows : {m_Documents->Rows(), m_Editing->Rows(), m_Effects->Rows(), m_Transport->Rows(),
                                m_Burning->Rows()})
    m_Rows.insert(m_Rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));

  for (const app::CommandRow& row : m_Rows) {
    // SubMenu and TopMenu give a menu and its title action the same name, so the search below
    // would find two objects. Such rows stay in m_Rows for EnableGroup.
    if (findChild<QMenu*>(QString::fromLatin1(row.item))) continue;  // enabled, not clicked
    // A name must belong to exactly one object. With none or two, nothing is connected and the
    // item stays dead apart from the warning, so renaming a control means renaming its row.
    const QList<QObject*> items = findChildren<QObject*>(QString::fromLatin1(row.item));
    if (items.size() != 1 || !ConnectRow(items.front(), row, this))
      qWarning() << "frmMain: no single item to connect for" << row.item;
  }
  // This comes on top of the row for VScroll1, which follows valueChanged; sliderMoved is sent
  // only while the user drags the handle.
  connect(VScroll1, &QScrollBar::sliderMoved, this, [this] { VScroll1_Scroll(); });

  // The editor's events.
  connect(AudioEditor1, &ui::AudioEditor2::SelectionChanged, this, [this] { m_Editing->AudioEditor1_SelectionChanged(); });
  connect(AudioEditor1, &ui::AudioEditor2::ViewChanged, this, [this] { m_Editing->AudioEditor1_ViewChanged(); });
  connect(AudioEditor1, &ui::AudioEditor2::MarkerClicked, this,
          [this](int32_t i) { m_Editing->AudioEditor1_MarkerClicked(i); });
  connect(AudioEditor1, &ui::AudioEditor2::Progress, this, [this](int16_t p) { m_Editing->AudioEditor1_Progress(p); });
  // The lambdas below hold this plain pointer, so m_Transport must not be replaced once they are
  // connected.
  TransportCommands* t = m_Transport.get();
  connect(AudioEditor1, &ui::AudioEditor2::PlayRequest, this, [t] { t->AudioEditor1_PlayRequest(); });
  connect(AudioEditor1, &ui::AudioEditor2::PauseRequest, this,
          [t](int32_t a, int32_t b, int32_t c, int32_t d) { t->AudioEditor1_PauseRequest(a, b, c, d); });
  connect(AudioEditor1, &ui::AudioEditor2::ResumeRequest, this,
          [t](int32_t a, int32_t b, int32_t c, int32_t d) { t->AudioEditor1_ResumeRequest(a, b, c, d); });
  connect(AudioEditor1, &ui::AudioEditor2::PlayEnded, this, [t] { t->AudioEditor1_PlayEnded(); });
  connect(AudioEditor1, &ui::AudioEditor2::TransportLost, this, [t](bool r) { t->AudioEditor1_TransportLost(r); });
  connect(AudioEditor1, &ui::AudioEditor2::RecordingFailed, this,
          [t](int32_t s) { t->AudioEditor1_RecordingFailed(s); });
  connect(AudioEditor1, &ui::AudioEditor2::Levels, this, [t](int32_t l, int32_t r) { t->AudioEditor1_Levels(l, r); });
  connect(AudioEditor1, &ui::AudioEditor2::InputVolumeChanged, this,
          [t](int32_t v) { t->AudioEditor1_InputVolumeChanged(v); });
  // The knobs and balance sliders of the side panel.
  m_Transport->InstallSoundControls();
}

// Runs a command by its item's name, as a click would, and tells whether it did. It does not look
// at whether the item is enabled. An unknown name gives false, and so does a toolbar row, which
// has no click handler.
bool frmMain::Run(const QString& item) {
  for (const app::CommandRow& row : m_Rows) {
    if (item != QLatin1String(row.item)) continue;
    if (!row.click) return false;
    row.click();
    return true;
  }
  return false;
}

void frmMain::EnableGroup(app::Enabling group, bool enabled) {
  for (const app::CommandRow& row : m_Rows) {
    if (row.enabling != group) continue;
    const QString name = QString::fromLatin1(row.item);
    // The menu is looked up before the action because both carry one name. A name that fits no
    // menu, action or widget is passed over silently.
    if (auto* menu = findChild<QMenu*>(name)) {
      menu->setEnabled(enabled);
      menu->menuAction()->setEnabled(enabled);
    } else if (auto* action = findChild<QAction*>(name)) {
      action->setEnabled(enabled);
    } else if (auto* widget = findChild<QWidget*>(name)) {
      widget->setEnabled(enabled);
    }
  }
}

void frmMain::mnuSetup_Click() {
  StopTransport();
  // The options dialog is loaded and shown modally here; it applies its changes itself.
  ShowOptionsDialog();
}

// The transport is stopped even when one of the checks below then ends the command.
void frmMain::mnuToolbox_Click() {
  StopTransport();
  const QString source = txtSource->text();
  if (source.isEmpty()) {
    os::MsgBox(QStringLiteral("Please load a source file."), os::vbOKOnly);
    return;
  }
  // The tool box works on the file on disk, so a path in txtSource is not enough when its file has
  // gone.
  if (!os::FileExists(source)) {
    os::MsgBox(QStringLiteral("The source file is invalid."), os::vbOKOnly);
    return;
  }
  m_Editing->ShowToolBox(source);
  // The flag is read only after ShowToolBox has returned. Cancelling leaves bModified as it was,
  // so earlier unsaved changes stay marked.
  if (!bDialogCancelled) bModified = true;
}
