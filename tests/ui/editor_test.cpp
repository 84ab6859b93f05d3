/*
 * Drives the editor control through its calls and through mouse and wheel events, then checks the
 * document, the signals raised and the pixels painted. The fixture gives each test a newly shown
 * control, and most tests load a stereo WAV written to a temporary directory. Mouse tests compute
 * a ViewLayout and a ViewMapping from the control's own size and scales, so a pixel position can
 * be turned into the sample it should hit. The tests of long calls cover progress, cancelling,
 * lack of memory and a file cut short while in use; after a failure the document must be what it
 * was before.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <QApplication>
#include <QImageReader>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>

#include "platform/os/MsgBox.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/audio/effects/Effects.h"
#include "tests/common/CutWhileRead.h"
#include "tests/common/TestDirs.h"

namespace {

using ui::AudioEditor2;

// A stereo WAV: a sine on the left, silence on the right.
std::string MakeWav(int rate, int64_t frames, const std::string& name = "tone.wav") {
  const std::string path = sonvia::test::MakeTempDir("wav") + "/" + name;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // The vector starts as zeros and the loop fills only the even indices, so the right channel
  // stays silent. The whole file is held in memory first: 480 seconds at 44.1 kHz take about 169
  // MB of floats.
  std::vector<float> buf(static_cast<size_t>(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) buf[2 * i] = 0.8f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / rate));
  sf_writef_float(f, buf.data(), frames);
  sf_close(f);
  return path;
}

class EditorControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ed = std::make_unique<AudioEditor2>();
    ed->resize(800, 300);
    ed->show();
  }
  // With the default rate, 8000 frames make one second. ASSERT_EQ needs a function returning void,
  // so a failure is recorded by the test framework and not handed back to the caller.
  void Open(int64_t frames, int rate = 8000) { ASSERT_EQ(ed->OpenFile(QString::fromStdString(MakeWav(rate, frames))), 0); }
  std::unique_ptr<AudioEditor2> ed;
};

TEST_F(EditorControlTest, EmptyDocumentEdges) {
  ASSERT_EQ(ed->NewDocument(44100, 2), 0);
  auto* d = ed->Data();
  EXPECT_EQ(d->TotalSamples(), 0);
  EXPECT_EQ(d->ViewStart(), 0);
  EXPECT_EQ(d->ViewEnd(), 0);
  // With no samples there is no range to zoom, so all three calls must leave the view at 0 to 0.
  ed->ZoomIn();
  ed->ZoomOut();
  ed->Zoom100();
  EXPECT_EQ(d->ViewEnd(), 0);
  // Clicks and drags on an empty document change nothing.
  QSignalSpy sel(ed.get(), &AudioEditor2::SelectionChanged);
  QTest::mouseClick(ed.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_EQ(sel.count(), 0);
  // The conversion depends on the sample rate alone, so it works without any samples: 1000 ms at
  // 44100 Hz.
  EXPECT_EQ(d->MsToSamples(1000), 44100);
}

TEST_F(EditorControlTest, OneSampleAndSelectionPastTheEnd) {
  Open(1);
  auto* d = ed->Data();
  EXPECT_EQ(d->TotalSamples(), 1);
  EXPECT_EQ(d->ViewStart(), 0);
  EXPECT_EQ(d->ViewEnd(), 1);
  // The puts are kept as made; drawing and zooming use the clamped range.
  d->SetSelected(true);
  d->SetSelectionStart(0);
  d->SetSelectionEnd(500);
  EXPECT_EQ(d->SelectionEnd(), 500);
  // Zooming in goes to the selection, here 0 to 500 in a document of one sample. The view must
  // still stop at 1.
  ed->ZoomIn();
  EXPECT_LE(d->ViewEnd(), 1);
  EXPECT_NO_FATAL_FAILURE(ed->RenderView(ed->size()));
}

TEST_F(EditorControlTest, EventsOncePerChangeAlsoFromCode) {
  Open(16000);
  // The counts below are running totals: each setter has to add exactly one notice, even though
  // the change comes from code and not from the mouse.
  QSignalSpy sel(ed.get(), &AudioEditor2::SelectionChanged);
  QSignalSpy view(ed.get(), &AudioEditor2::ViewChanged);
  auto* d = ed->Data();
  d->SetSelected(true);
  EXPECT_EQ(sel.count(), 1);
  d->SetSelectionStart(100);
  EXPECT_EQ(sel.count(), 2);
  d->SetSelectionEnd(2000);
  EXPECT_EQ(sel.count(), 3);
  d->SetCursor(50);
  EXPECT_EQ(sel.count(), 4);
  // Four selection and cursor changes have been made, and none of them may report a change of
  // view.
  EXPECT_EQ(view.count(), 0);
  ed->ZoomIn();  // to the selection
  EXPECT_EQ(view.count(), 1);
  EXPECT_EQ(d->ViewStart(), 100);
  EXPECT_EQ(d->ViewEnd(), 2000);
  ed->Zoom100();
  EXPECT_EQ(view.count(), 2);
  EXPECT_EQ(d->ViewEnd(), 16000);
  // The reverse holds too: zooming in and back out adds no selection notice.
  EXPECT_EQ(sel.count(), 4);
}

TEST_F(EditorControlTest, MouseClickDragShiftClickAndWheel) {
  Open(8000);
  // Computed from the same rectangle, channel count and scales as the control itself, so the wave
  // area and lanes match what is on screen. A change of size or scale would call for a new layout.
  const ui::ViewLayout l = ui::ViewLayout::Compute(ed->rect(), 2, *ed->HorizontalScale(), *ed->VerticalScale(), true);
  // Maps the whole document, samples 0 to 8000, onto the width of the wave area. It holds only
  // until the view changes.
  const ui::ViewMapping m{0, 8000, l.wave.left(), l.wave.width()};
  auto* d = ed->Data();
  QSignalSpy sel(ed.get(), &AudioEditor2::SelectionChanged);
  const int y = l.Lane(0).center().y();

  const int x1 = l.wave.left() + l.wave.width() / 4;
  QTest::mouseClick(ed.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x1, y));
  // A plain click moves the cursor without making a selection. Press and release together raise a
  // single notice.
  EXPECT_EQ(d->Cursor(), m.SampleAt(x1));
  EXPECT_FALSE(d->Selected());
  EXPECT_EQ(sel.count(), 1);

  const int x2 = l.wave.left() + l.wave.width() / 2;
  // Drags from a quarter to half of the width, about sample 2000 to sample 4000. The press
  // position becomes the start and the release position the end.
  QTest::mousePress(ed.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x1, y));
  QTest::mouseMove(ed.get(), QPoint(x2, y));
  QTest::mouseRelease(ed.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x2, y));
  EXPECT_TRUE(d->Selected());
  EXPECT_EQ(d->SelectionStart(), m.SampleAt(x1));
  EXPECT_EQ(d->SelectionEnd(), m.SampleAt(x2));

  const int x3 = l.wave.left() + 3 * l.wave.width() / 4;
  // Shift keeps the start of the existing selection and moves its end, from about sample 4000 to
  // about 6000.
  QTest::mouseClick(ed.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x3, y));
  EXPECT_EQ(d->SelectionStart(), m.SampleAt(x1));
  EXPECT_EQ(d->SelectionEnd(), m.SampleAt(x3));

  // Ctrl+wheel zooms about the pointer: the sample under it stays under it.
  QSignalSpy view(ed.get(), &AudioEditor2::ViewChanged);
  const QPoint at(x2, y);
  const int64_t before = m.SampleAt(x2);
  // One notch forward with Ctrl held. The event is built by hand because it must carry the
  // modifier and the exact pointer position.
  QWheelEvent wheel(at, ed->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(ed.get(), &wheel);
  EXPECT_EQ(view.count(), 1);
  EXPECT_LT(d->ViewEnd() - d->ViewStart(), 8000);
  // The first mapping no longer fits after the zoom, so a new one is made from the current view.
  const ui::ViewMapping zoomed{d->ViewStart(), d->ViewEnd(), l.wave.left(), l.wave.width()};
  // A pixel covers several samples, so the match is not exact: one percent of the visible range is
  // allowed.
  EXPECT_NEAR(static_cast<double>(zoomed.SampleAt(x2)), static_cast<double>(before), (d->ViewEnd() - d->ViewStart()) / 100.0);
}

TEST_F(EditorControlTest, ClickingAMarkerReportsItsOneBasedIndex) {
  Open(8000);
  ed->Markers()->Add(1000, 0, "Marker 1");
  ed->Markers()->Add(6000, 500, "Marker 2");
  const ui::ViewLayout l = ui::ViewLayout::Compute(ed->rect(), 2, *ed->HorizontalScale(), *ed->VerticalScale(), true);
  const ui::ViewMapping m{0, 8000, l.wave.left(), l.wave.width()};
  QSignalSpy clicked(ed.get(), &AudioEditor2::MarkerClicked);
  // The click lands two pixels beside the marker's position and inside the marker bar, so it need
  // not be exactly on the line to count.
  QTest::mouseClick(ed.get(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(static_cast<int>(m.XOf(6000)) + 2, l.markerBar.center().y()));
  ASSERT_EQ(clicked.count(), 1);
  // The marker at 6000 was added second; counted from zero it would be 1, but the signal carries
  // 2.
  EXPECT_EQ(clicked[0][0].toInt(), 2);
}

TEST_F(EditorControlTest, ColoursAndSaveImage) {
  Open(8000);
  ed->Colors()->SetBackground(0x0000FF);  // red in blue-green-red order
  const QImage img = ed->grab().toImage();
  const ui::ViewLayout l = ui::ViewLayout::Compute(ed->rect(), 2, *ed->HorizontalScale(), *ed->VerticalScale(), true);
  // The right lane is silent: above its centre line only background (and grid) shows.
  const QRect right = l.Lane(1);
  bool sawBackground = false;
  // Looks down one column in the upper half of the lane and stops at the first background pixel.
  // One match is enough, since grid lines may cover some of the rows.
  for (int y = right.top() + 2; y < right.center().y() - 2 && !sawBackground; ++y)
    sawBackground = QColor(img.pixel(right.center().x() + 3, y)) == QColor(255, 0, 0);
  EXPECT_TRUE(sawBackground);

  const QString bmp = QString::fromStdString(sonvia::test::MakeTempDir("img") + "/wave.bmp");
  ASSERT_EQ(ed->SaveImage(bmp), 0);
  QImageReader reader(bmp);
  EXPECT_EQ(reader.format(), "bmp");
  // The saved picture has the size of the control, so it shows the whole view and not just the
  // wave area.
  EXPECT_EQ(reader.size(), ed->size());
}

TEST_F(EditorControlTest, LongCallKeepsTheWindowAliveAndEndsProgressWith100) {
  // Thirty seconds, 1,323,000 frames, give the open enough work for the timer to fire while it
  // runs.
  const QString path = QString::fromStdString(MakeWav(44100, 44100 * 30, "long.wav"));
  QSignalSpy progress(ed.get(), &AudioEditor2::Progress);
  int ticks = 0;
  QTimer timer;
  // The test runs no event loop of its own between start and stop, so a tick can come only if
  // OpenFile handles events while it works.
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  ASSERT_EQ(ed->OpenFile(path), 0);
  timer.stop();
  ASSERT_GE(progress.count(), 1);
  EXPECT_EQ(progress.last()[0].value<int16_t>(), 100);
  // Exactly one notice reaches 100. Together with the check above, that one is also the last, so a
  // listener can take it as the end of the call.
  EXPECT_EQ(std::count_if(progress.begin(), progress.end(), [](const QList<QVariant>& a) { return a[0].value<int16_t>() >= 100; }), 1);
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(ed->Data()->TotalSamples(), 44100 * 30);
}

TEST_F(EditorControlTest, StopCancelsALongCallAndACallMeanwhileIsRefused) {
  Open(8000);
  // The window must see a notice while the open still runs; on a busy machine a short open can
  // end before the first one arrives or is handled, so the file doubles until one is.
  for (int64_t seconds = 120; seconds <= 480; seconds *= 2) {
    const QString path = QString::fromStdString(MakeWav(44100, 44100 * seconds, "longer.wav"));
    int32_t meanwhile = 0;
    bool stopped = false;
    // The handler refers to variables of this round, so it has to be disconnected before they go
    // out of scope.
    const QMetaObject::Connection c =
        QObject::connect(ed.get(), &AudioEditor2::Progress, ed.get(), [&](int16_t p) {
          // Acts once, and not on the closing notice of 100, when there is nothing left to stop.
          if (stopped || p >= 100) return;
          // This runs inside OpenFile, which is still on the call stack. Cut comes before Stop so
          // that it meets a call in full progress, and it must be refused without touching the
          // document.
          meanwhile = ed->Cut();
          ed->Stop();
          stopped = true;
        });
    const int32_t result = ed->OpenFile(path);
    QObject::disconnect(c);
    // The files are large, about 21 MB for 120 seconds and 85 MB for 480, so each is removed as
    // soon as its round is over.
    std::remove(path.toStdString().c_str());
    if (!stopped || result == 0) {
      // Never stopped, or the stop came after the work was done (a handler can run at the
      // moment the call ends): the open succeeded in full, never half.
      ASSERT_EQ(result, 0) << "an open that was never stopped must succeed";
      ASSERT_EQ(ed->Data()->TotalSamples(), 44100 * seconds);
      // The successful open replaced the document. Loading the short one again restores the 8000
      // samples that the check after a cancelled open expects.
      Open(8000);
      continue;
    }
    EXPECT_EQ(meanwhile, ui::kEditorBusy);
    EXPECT_EQ(result, audio::kCancelled);
    EXPECT_EQ(ed->Data()->TotalSamples(), 8000);  // the old document stays
    return;
  }
  FAIL() << "no progress notice reached the window in time to stop an open";
}

// An operation that runs out of memory says so once and leaves the document as it was; the
// program goes on.
TEST_F(EditorControlTest, AnOperationOutOfMemoryIsToldAndKeepsTheDocument) {
  Open(800);
  std::vector<QString> told;
  // Answers message boxes in the user's place and keeps their texts. The responder refers to a
  // local vector, so it is taken out again below before the test ends.
  os::SetMsgBoxResponder([&](const os::MsgBoxCall& c) {
    told.push_back(c.prompt);
    return os::vbOK;
  });
  // Read fills one buffer per channel, so the right channel needs a buffer too although only the
  // left one is compared.
  const auto left = [&] {
    std::vector<float> l(800), r(800);
    float* dst[2] = {l.data(), r.data()};
    ed->Engine().Read(0, 800, dst);
    return l;
  };
  const std::vector<float> before = left();
  // Throws what a failed allocation would throw, so the case can be tested without using up
  // memory. The exception has to come back from RunEffect as a status code.
  const audio::EffectFunction greedy = [](const audio::RangeReader&, audio::RangeWriter&,
                                          audio::Progress&) -> audio::Status { throw std::bad_alloc(); };
  EXPECT_EQ(ed->RunEffect(greedy), audio::kOutOfMemory);
  os::SetMsgBoxResponder({});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains(QStringLiteral("not enough memory"))) << told[0].toStdString();
  EXPECT_EQ(ed->Data()->TotalSamples(), 800);
  // The same length is not enough: an effect stopped halfway could have changed samples, so all
  // 800 of the left channel are compared.
  EXPECT_EQ(left(), before);
  // The running mark must be cleared on the failing path too, because calls made during a long
  // call are refused as busy.
  EXPECT_FALSE(ed->LongCallRunning());
}

// An effect or edit that cannot read samples of the file the document reads in place (another
// program cut it short meanwhile) says so and leaves the document as it was.
TEST_F(EditorControlTest, AnOperationThatCannotReadItsFileIsToldAndKeepsTheDocument) {
  using sonvia::test::CutWhenReadPast;
  struct Case {
    const char* name;
    std::function<int32_t(AudioEditor2&)> run;
  };
  const Case cases[] = {
      {"an effect", [](AudioEditor2& e) { return e.RunEffect([](auto& i, auto& o, auto& p) {
         // Inverting has to read the samples of the whole document, so it runs into the missing
         // part of the file.
         return audio::effects::Invert(i, o, p);
       }); }},
      {"a delete whose joins are smoothed", [](AudioEditor2& e) {
         // Plain deletion need not look at samples, but a smoothed join does. The range, samples
         // 320000 to 360000 of 400000, lies beyond both the half and the third of the file used
         // below.
         e.Engine().SetSmoothing(true, 20);
         e.Data()->SetSelected(true);
         e.Data()->SetSelectionStart(e.Data()->TotalSamples() * 8 / 10);
         e.Data()->SetSelectionEnd(e.Data()->TotalSamples() * 9 / 10);
         return e.Delete();
       }},
  };
  // Each case writes and opens a file of its own, so the damage done in one does not carry over to
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeWav(8000, 400000, "held.wav");
    // A second handle on the same file, opened before the document, stands in for the other
    // program. It is passed to the helper that cuts the file.
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(ed->OpenFile(QString::fromStdString(path)), 0);
    const int64_t total = ed->Data()->TotalSamples();
    std::vector<QString> told;
    os::SetMsgBoxResponder([&](const os::MsgBoxCall& call) {
      told.push_back(call.prompt);
      return os::vbOK;
    });
    const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
    // Both sizes come from the real file, header included: about 800,000 and 533,000 of some 1.6
    // million bytes.
    CutWhenReadPast::Arm(writer, size / 2, size / 3);
    int32_t result = 0;
    {
      // The hook lives only in this block, so opening the file before it and the checks after it
      // use ordinary reads.
      sonvia::test::ReadHookScope hook(&CutWhenReadPast::Hook);
      result = c.run(*ed);
    }
    os::SetMsgBoxResponder({});
    ::close(writer);
    EXPECT_EQ(result, audio::kReadFault);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(QStringLiteral("could not be read from the file"))) << told[0].toStdString();
    EXPECT_EQ(ed->Data()->TotalSamples(), total);
    // The failed operation must not leave an undo step either, not even an empty one.
    EXPECT_FALSE(ed->Engine().CanUndo()) << "nothing to undo: the document is as it was";
  }
}

TEST_F(EditorControlTest, SpectralViewDrawsAndWaveViewReturns) {
  Open(8000);
  ed->SetViewMode(1);
  EXPECT_EQ(ed->ViewMode(), 1);
  EXPECT_NO_FATAL_FAILURE(ed->grab());
  ed->SetViewMode(7);  // unknown modes are ignored
  // An unknown mode leaves the spectral view on instead of falling back to the wave view.
  EXPECT_EQ(ed->ViewMode(), 1);
  ed->SetViewMode(0);
  EXPECT_EQ(ed->ViewMode(), 0);
}

}  // namespace
