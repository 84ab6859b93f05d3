/*
 * Runs the main window through the life of a document: start, New, Close, Exit, and the settings
 * written on the way out and read at the next start. A test starts the program, loads or flags a
 * document, queues its replies in `answers`, calls the command, then compares the recorded message
 * boxes, the editor's sample count, the status panels and the stored settings. The globals
 * bModified and bDocumentLoaded are shared with the code under test, so a test sets the flag after
 * loading and queues replies before the command that asks. Rows that end the program begin with
 * ResetAppState() and a new Start().
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "documents/frmOpensWith.h"
#include "platform/os/Program.h"

#include "tests/documents/documents_fixture.h"
#include "tests/common/Wait.h"

namespace {

using doctest::DocumentsFixture;

// The two questions differ in wording, so comparing Prompts() with one of them also shows which
// check asked: New, Close and Open use the first, Exit the second.
const QString kAbandon = "Do you want to abandon the loaded file without saving?";
const QString kExit = "Do you want to exit without saving?";

class DocumentsLifecycle : public DocumentsFixture {
 protected:
  // A document of 4410 samples from a file, marked modified or not.
  void Loaded(bool modified) {
    doctest::WriteWav(File("take.wav"), 4410);
    OpenByDialog(File("take.wav"));
    // A failed ASSERT returns from this helper, not from the test that called it, so the test
    // would go on with the wrong document.
    ASSERT_EQ(w->AudioEditor1->Data()->TotalSamples(), 4410);
    // Opening a file leaves the document clean, so the flag has to be set after the open. The
    // boxes are emptied last: a question raised by the open itself must not show up in the
    // Prompts() of the command under test.
    bModified = modified;
    boxes.clear();
  }
};

// The document present after the start counts as loaded although it holds no samples. That is why
// Record is enabled and Play is not, and why the sample panel shows "0" while the format panel
// stays empty.
TEST_F(DocumentsLifecycle, StartGivesAnEmptyCleanDocument) {
  Start();
  EXPECT_TRUE(bDocumentLoaded);
  EXPECT_FALSE(bModified);
  EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 0);
  EXPECT_EQ(w->AudioEditor1->FileInfo()->SampleRate(), 44100);
  EXPECT_EQ(w->AudioEditor1->FileInfo()->Channels(), 2);
  EXPECT_FALSE(w->tbPlayAndRecord->Buttons("Play")->isEnabled());
  EXPECT_TRUE(w->tbPlayAndRecord->Buttons("Record")->isEnabled());
  EXPECT_EQ(w->AudioEditor1->Mode(), 3);
  EXPECT_EQ(Panel(3), "0");
  EXPECT_EQ(Panel(2), "");
  EXPECT_FALSE(w->StartupEnded());
  EXPECT_TRUE(boxes.empty());
  EXPECT_GE(w->cmbDevInput->count(), 1);
  EXPECT_GE(w->cmbDevOutput->count(), 1);
  // The server's default devices are the ones selected.
  EXPECT_EQ(w->cmbDevInput->currentText(), "Sonvia Test Input (loop of A)");
  EXPECT_EQ(w->cmbDevOutput->currentText(), "Sonvia Test Output A");
  // The combo entry carries the device number as its data. Comparing it with the editor's record
  // device shows that the selection reached the editor and is not just displayed.
  EXPECT_EQ(w->AudioEditor1->RecordDevice()->GetDevice(), w->cmbDevInput->currentData().toInt());
}

// `replaced` says whether the old document is gone afterwards. The clean row queues No and still
// expects true, because a reply must have no effect where nothing is asked.
struct PromptCase {
  const char* name;
  bool modified;
  QStringList prompts;  // answered as `answer`
  int answer;
  bool replaced;
};

// New and Close share the question but leave different states. After New an empty document is
// loaded and the flag is cleared; after Close no document is loaded and the flag keeps its value.
// With the "modified, dropped" row both end at 0 samples, yet bModified is false after New and
// true after Close.
TEST_F(DocumentsLifecycle, NewAndCloseAskOnlyAboutUnsavedSamples) {
  const PromptCase cases[] = {
      {"clean document", false, {}, os::vbNo, true},
      {"modified, kept", true, {kAbandon}, os::vbNo, false},
      {"modified, dropped", true, {kAbandon}, os::vbYes, true},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New
    Loaded(c.modified);
    // Assigning a new list also discards a reply that an earlier command left unused, as happens
    // in the clean row.
    answers = {c.answer};
    w->Documents().mnuNew_Click();
    EXPECT_EQ(Prompts(), c.prompts);
    EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), c.replaced ? 0 : 4410);
    EXPECT_EQ(bModified, c.replaced ? false : c.modified);
    EXPECT_EQ(w->txtSource->text(), c.replaced ? QString() : File("take.wav"));
    EXPECT_EQ(Panel(2).isEmpty(), c.replaced);
    EXPECT_EQ(w->mnuFileInformation->isVisible(), !c.replaced);
    EXPECT_TRUE(bDocumentLoaded);

    // Close
    Loaded(c.modified);
    answers = {c.answer};
    w->Documents().mnuClose_Click();
    EXPECT_EQ(Prompts(), c.prompts);
    EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), c.replaced ? 0 : 4410);
    // This is the difference from New, which leaves bDocumentLoaded true even when it has dropped
    // the samples.
    EXPECT_EQ(bDocumentLoaded, !c.replaced);
    EXPECT_EQ(bModified, c.modified) << "Close leaves the flag alone";
    EXPECT_EQ(w->txtSource->text(), c.replaced ? QString() : File("take.wav"));
    EXPECT_EQ(Panel(1).isEmpty(), c.replaced);
    EXPECT_EQ(Panel(2).isEmpty(), c.replaced);
  }
}

// A set flag is not enough to count as unsaved work: with 0 samples there is nothing to lose, so
// no box may appear. This matters because Close can leave the flag set on a document that is gone.
TEST_F(DocumentsLifecycle, EmptyModifiedDocumentIsDroppedWithoutAQuestion) {
  Start();
  bModified = true;
  w->Documents().mnuNew_Click();
  w->Documents().mnuClose_Click();
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DocumentsLifecycle, ToolbarKeysAreMatchedExactly) {
  Start();
  // The document is modified so that a matched "New" key would have to ask. Without that, an
  // ignored key and an accepted one would both leave `boxes` empty.
  Loaded(true);
  QAction lower;
  // The lower-case key is put in both the data and the object name, so the handler finds no "New"
  // whichever of the two it reads.
  lower.setData(QStringLiteral("new"));
  lower.setObjectName(QStringLiteral("new"));
  w->tbFileAndEdit_ButtonClick(&lower);
  EXPECT_TRUE(boxes.empty());
  answers = {os::vbYes};
  w->tbFileAndEdit_ButtonClick(w->tbFileAndEdit->Buttons("New"));
  EXPECT_EQ(Prompts(), QStringList{kAbandon});
  EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 0);
}

// `samples` picks the document to exit with: take.wav with 4410 samples, or an empty one. `ends`
// is true when the main window is expected to be gone afterwards.
struct ExitCase {
  const char* name;
  bool samples;
  bool modified;
  QStringList prompts;
  int answer;
  bool ends;
};

TEST_F(DocumentsLifecycle, ExitAsksOnlyForUnsavedSamplesAndNoKeepsTheProgram) {
  const ExitCase cases[] = {
      {"clean document", true, false, {}, os::vbNo, true},
      {"empty but flagged", false, true, {}, os::vbNo, true},
      {"unsaved, stay", true, true, {kExit}, os::vbNo, false},
      {"unsaved, leave", true, true, {kExit}, os::vbYes, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAppState();
    Start();
    doctest::WriteWav(File("recent.wav"), 10);
    // This first open gives the recent list an entry even in the row that never loads take.wav.
    // There Menu0 is recent.wav; in the others take.wav, opened later, has taken the first place.
    OpenByDialog(File("recent.wav"));
    if (c.samples) Loaded(c.modified);
    else {
      // New removes the 10 samples of recent.wav. It also clears bModified, so the flag is set
      // after it.
      w->Documents().mnuNew_Click();
      bModified = c.modified;
    }
    boxes.clear();
    // A second window is loaded so the row can show that a completed exit takes it along and a
    // refused one leaves it.
    ui::Load<frmOpensWith>();
    answers = {c.answer};
    // Named before the close (a store opened anew writes the values still pending), and gone:
    // what the close writes is what is found.
    QFile store(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4")).fileName());
    store.remove();
    w->Documents().mnuExit_Click();
    // Qt holds back deleteLater() requests until control returns to an event loop. The test runs
    // none here, so it delivers them itself before looking at which forms are left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Prompts(), c.prompts);
    EXPECT_EQ(ui::IsFormLoaded("frmMain"), !c.ends);
    EXPECT_EQ(ui::IsFormLoaded("frmOpensWith"), !c.ends) << "other windows go with the main window";
    EXPECT_EQ(bExiting, c.ends);
    // Settings and the recent list are written at every close, also a cancelled one, and are
    // in the file when the close returns.
    EXPECT_TRUE(store.open(QIODevice::ReadOnly) && store.readAll().contains("HideVolume=FALSE"));
    EXPECT_EQ(Stored("Init", "HideVolume"), "FALSE");
    EXPECT_FALSE(Stored("Init", "width").isEmpty());
    EXPECT_EQ(Stored("Favorites", "Menu0"), c.samples ? File("take.wav") : File("recent.wav"));
    if (!c.ends) {
      EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 4410);
      EXPECT_TRUE(bModified);
      // The flag is cleared before the forced unload, so that the cleanup does not meet unsaved
      // work and ask again.
      bModified = false;
      ui::UnloadAllForms();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

// Markers are saved with the document, so a marker command that changes them leaves an unsaved
// change that Exit asks about; looking at the markers changes nothing.
TEST_F(DocumentsLifecycle, ExitAsksAfterAMarkerWasAddedOrDeleted) {
  // Returns an action to be run later, once the markers window is open. The captured pointer
  // refers to a string literal, which lives as long as the program.
  const auto click = [](const char* button) {
    return [button](QWidget* markers) { markers->findChild<QPushButton*>(button)->click(); };
  };
  // The first row chosen in the list (none with `row` -1), then `then`.
  const auto onRow = [](int row, std::function<void(QWidget*)> then) {
    // Both values are captured by copy because the returned function is called after onRow() has
    // returned.
    return [row, then](QWidget* markers) {
      auto* list = markers->findChild<QTreeWidget*>("Cue");
      list->clearSelection();
      // For row -1 the current item is set to null as well. Clearing the selection alone would
      // leave a current row that a delete command might still act on.
      list->setCurrentItem(row < 0 ? nullptr : list->topLevelItem(row));
      then(markers);
    };
  };
  // `inWindow` is null for "Add Marker": the window is opened there too but left untouched, so the
  // one marker found afterwards comes from the command itself.
  const struct Case {
    const char* name;
    int markersBefore;
    const char* command;
    std::function<void(QWidget*)> inWindow;  // with the markers window shown
    int markersAfter;
    bool asks;
  } cases[] = {
      {"Add Marker", 0, "mnuAddMarker", nullptr, 1, true},
      {"the window's Add", 0, "mnuMarkerList", click("cmdAdd"), 1, true},
      {"the window's Delete", 1, "mnuMarkerList", onRow(0, click("cmdDelete")), 0, true},
      {"the Delete key in the list", 1, "mnuMarkerList",
       onRow(0, [](QWidget* markers) { QTest::keyClick(markers->findChild<QTreeWidget*>("Cue"), Qt::Key_Delete); }),
       0, true},
      {"Delete without a row", 1, "mnuMarkerList", onRow(-1, click("cmdDelete")), 1, false},
      {"Go to marker", 1, "mnuMarkerList", onRow(0, click("Command2")), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAppState();
    Start();
    Loaded(false);
    // This marker is put straight into the editor and must not count as a change by the user. The
    // last two rows rely on it: they start with one marker and expect no question.
    if (c.markersBefore) w->AudioEditor1->Markers()->Add(1000, 0, "Marker 1");
    onModal = [&](QWidget* form) {
      if (c.inWindow) c.inWindow(form);
    };
    w->Run(c.command);
    // The hook refers to this row's case, so it is removed before another window can run it.
    onModal = nullptr;
    EXPECT_EQ(modals, QStringList{"frmMarkers"});
    modals.clear();
    EXPECT_EQ(w->AudioEditor1->Markers()->Count(), c.markersAfter);
    // No is queued in every row. Where a question is due it keeps the window open; where none is
    // due the exit goes through and the reply stays unused.
    answers = {os::vbNo};
    w->Documents().mnuExit_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Prompts(), c.asks ? QStringList{kExit} : QStringList{});
    EXPECT_EQ(ui::IsFormLoaded("frmMain"), c.asks);
    // The markers can be read only while the main window is loaded, which after Exit holds just
    // for the rows where No was answered.
    if (c.asks) {
      EXPECT_EQ(w->AudioEditor1->Markers()->Count(), c.markersAfter);
    }
    boxes.clear();
    bModified = false;
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Exit has to end the recording before it asks. After No the program is left with a stopped
// recorder and the recorded samples as its modified document, although the test never sets the
// flag itself.
TEST_F(DocumentsLifecycle, ExitWhileRecordingKeepsTheRecordingAndAsks) {
  Start();
  ASSERT_EQ(w->AudioEditor1->Record(), ui::kEditorOk);
  // The start format is 44100 samples per second, so more than 4410 samples means over a tenth of
  // a second has been recorded before Exit is called.
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return w->AudioEditor1->Data()->TotalSamples() > 4410; }));
  answers = {os::vbNo};
  w->Documents().mnuExit_Click();
  EXPECT_EQ(Prompts(), QStringList{kExit});
  EXPECT_TRUE(ui::IsFormLoaded("frmMain"));
  EXPECT_EQ(w->AudioEditor1->Status(), 0) << "the recording stopped";
  EXPECT_GT(w->AudioEditor1->Data()->TotalSamples(), 4410) << "and it is the document";
  EXPECT_TRUE(bModified);
}

// Covers one full round: values changed in the first run are stored when the window is unloaded,
// and the second run must come up with them. The store uses two spellings, TRUE and FALSE for the
// switches and 1 and 0 for toolbar buttons and bands.
TEST_F(DocumentsLifecycle, CloseWritesTheWindowSettingsAndTheNextStartReadsThemBack) {
  Start();
  w->bHideVolume = true;
  bAddBar = true;
  w->tbSound->Buttons("Equalizer")->setChecked(true);
  // An empty init.txt is put in place so the test can see that closing the window removes it.
  QFile init(os::ProgramFile("\\bin\\init.txt"));
  QDir().mkpath(QFileInfo(init).path());
  ASSERT_TRUE(init.open(QIODevice::WriteOnly));
  init.close();
  ui::Unload(w);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(init.exists());
  EXPECT_EQ(Stored("Init", "HideVolume"), "TRUE");
  EXPECT_EQ(Stored("Init", "AddBar"), "TRUE");
  EXPECT_EQ(Stored("Init", "LargeIcons"), "FALSE");
  EXPECT_EQ(Stored("Init", "Equalizer"), "1");
  EXPECT_EQ(Stored("Init", "ToolBar"), "1");
  EXPECT_EQ(Stored("Init", "Band12"), "0");
  EXPECT_FALSE(Stored("Init", "Height").isEmpty());

  ResetAppState();
  Start();
  EXPECT_TRUE(w->bHideVolume);
  EXPECT_TRUE(bAddBar);
  EXPECT_FALSE(bLargeIcons);
}

// A null `stored` means the key is missing from the store, not that it is empty.
struct SwitchCase {
  const char* stored;
  bool on;
};

// The stored text is compared exactly. "True", "true" and "1" count as off, just like a missing
// key, so whatever writes these settings has to write TRUE in capitals.
TEST_F(DocumentsLifecycle, StartSwitchesAreOnOnlyForTRUEInCapitals) {
  const SwitchCase cases[] = {{"TRUE", true}, {"True", false}, {"true", false}, {"1", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4"));
    // Clearing the whole store removes the keys of the previous row; otherwise the row with
    // missing keys would still find "1".
    store.clear();
    if (c.stored)
      for (const char* key : {"Init/LargeIcons", "Init/AddBar", "Init/HideVolume"}) store.setValue(key, c.stored);
    // sync() writes the values out before Start() reads the settings.
    store.sync();
    ResetAppState();
    Start();
    EXPECT_EQ(bLargeIcons, c.on);
    EXPECT_EQ(bAddBar, c.on);
    EXPECT_EQ(w->bHideVolume, c.on);
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

struct SourceCase {
  const char* name;
  QString path;
  bool toolbox;
};

// Setting the text is enough to drive the panel, both tooltips and the Toolbox item; no command is
// called. The path is shown whatever it names, while Toolbox needs an existing, visible, regular
// file.
TEST_F(DocumentsLifecycle, SourcePathDrivesPanelOneAndTheToolbox) {
  Start();
  doctest::WriteWav(File("here.wav"), 10);
  doctest::WriteWav(File(".hidden.wav"), 10);
  // The folder carries a .wav name, so a check of the extension alone would wrongly enable
  // Toolbox.
  QDir().mkpath(File("dir.wav"));
  const SourceCase cases[] = {
      {"existing file", File("here.wav"), true},
      {"file not written yet", File("Unsaved.wav"), false},
      {"hidden file", File(".hidden.wav"), false},
      {"folder", File("dir.wav"), false},
      {"empty", QString(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w->txtSource->setText(c.path);
    EXPECT_EQ(Panel(1), c.path);
    EXPECT_EQ(w->StatusBar1->Panels(1)->toolTip(), c.path);
    EXPECT_EQ(w->StatusBar1->toolTip(), c.path);
    EXPECT_EQ(w->mnuToolbox->isEnabled(), c.toolbox);
  }
}

// ShowFileStatus() takes panel 1 from the file dialog, not from the source box. After a command
// line open of a.wav the panel is therefore empty while the sample count already shows 300; the
// path appears once the same file is opened through the dialog.
TEST_F(DocumentsLifecycle, FileStatusShowsTheDialogsNameNotTheSource) {
  Start();
  doctest::WriteWav(File("a.wav"), 300);
  w->Documents().OpenCommandline(File("a.wav"));
  w->Documents().ShowFileStatus();
  EXPECT_EQ(Panel(1), "") << "the dialog was never used";
  EXPECT_EQ(Panel(3), "300");
  EXPECT_EQ(Panel(2), w->Documents().GetFormatString());
  EXPECT_FALSE(Panel(2).isEmpty());
  OpenByDialog(File("a.wav"));
  w->Documents().ShowFileStatus();
  EXPECT_EQ(Panel(1), File("a.wav"));
}

}  // namespace
